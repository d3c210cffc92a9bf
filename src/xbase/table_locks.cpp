// Record, file and header locks of a table; offsets in table_impl.h.
#include "xbase/table_impl.h"

namespace tb::xbase {

bool Table::lockRecord(uint32_t recno) {
    // Both cases already cover the record, so this call adds nothing to recLocks and leaves
    // unlockRecord nothing to release.
    if (d->mode == OpenMode::Exclusive || d->fileLocked) return true;
    if (recno < 1) return false;
    if (d->recLocks.count(recno)) return true;
    if (!d->file.tryLock(d->recordLockPos(recno), 1, true)) return false;
    d->recLocks.insert(recno);
    return true;
}

void Table::unlockRecord(uint32_t recno) {
    if (!d->recLocks.erase(recno)) return;
    // Under a file lock the record's byte is part of the locked range, so only the entry goes;
    // unlocking the byte would open a gap.
    if (!d->fileLocked) d->file.unlock(d->recordLockPos(recno), 1);
}

void Table::unlockAll() {
    // The file lock goes first because unlockFile takes the listed record locks again; the loop
    // then releases them.
    unlockFile();
    for (uint32_t r : d->recLocks) d->file.unlock(d->recordLockPos(r), 1);
    d->recLocks.clear();
}

bool Table::lockFile() {
    if (d->mode == OpenMode::Exclusive || d->fileLocked) return true;
    if (!d->file.tryLock(d->fileLockPos(), d->fileLockLen(), true)) return false;
    d->fileLocked = true;
    return true;
}

void Table::unlockFile() {
    if (!d->fileLocked) return;
    d->file.unlock(d->fileLockPos(), d->fileLockLen());
    d->fileLocked = false;
    // Unlocking the range also dropped record locks inside it; take them again.
    for (uint32_t r : d->recLocks) d->file.tryLock(d->recordLockPos(r), 1, true);
}

bool Table::isRecordLocked(uint32_t recno) const {
    return d->mode == OpenMode::Exclusive || d->fileLocked || d->recLocks.count(recno) > 0;
}

void Table::setStructuralFlag(bool on) {
    d->requireWritable();
    unsigned char b = 0;
    d->file.readAt(28, &b, 1);
    b = on ? (b | 0x01) : (b & 0xFE);
    d->file.writeAt(28, &b, 1);
    d->hdr[28] = b;
    // While locks are held the scheme stays, since an unlock must compute the same offsets as the
    // lock did.
    if (d->recLocks.empty() && !d->fileLocked) d->structuralLocks = on;
}

}  // namespace tb::xbase
