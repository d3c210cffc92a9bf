// Operations over whole tables: pack, zap, copy and append from another table.
#include <algorithm>
#include <cstring>

#include "xbase/codepage.h"
#include "xbase/file_set.h"
#include "xbase/memo.h"
#include "xbase/table_impl.h"

namespace tb::xbase {

namespace {

bool isMemo(char t) { return t == 'M' || t == 'G' || t == 'W'; }

// The new files of a whole-table rewrite, removed again when it fails before its marker.
struct NewFiles {
    explicit NewFiles(std::filesystem::path t) : table(std::move(t)) {}
    std::filesystem::path table;
    // Holds the names of the current files, not those from fileset::newName. Each is added before
    // its new file is created, so a creation that fails half way is cleaned up too.
    std::vector<std::filesystem::path> files;
    ~NewFiles() {
        std::error_code ec;
        // Once the marker exists, the new files are needed to finish the replace and have to stay.
        // The error code keeps exists from throwing inside a destructor.
        if (!std::filesystem::exists(fileset::marker(table), ec)) fileset::discard(files);
    }
};

}  // namespace

// The new header: the old one (field descriptors, counters) with the new count and today.
std::string Table::Impl::headerFor(uint32_t n) {
    std::string h(hl, '\0');
    // A short read would leave zero bytes where field descriptors belong, so it fails instead of
    // producing a damaged header.
    if (file.readAt(0, h.data(), hl) < hl) fail("header is truncated");
    std::string day = todayBytes(hdr[0]);
    std::copy(day.begin(), day.end(), h.begin() + 1);
    putLe32(reinterpret_cast<unsigned char*>(h.data()) + 4, n);
    return h;
}

// Makes the new files current and reads them again.
void Table::Impl::replaceSet(uint32_t n) {
    std::vector<fileset::Target> targets{{path, &file}};
    if (memo) targets.push_back({memo->path(), nullptr});
    if (index) targets.push_back({index->filePath(), nullptr});
    try {
        fileset::commit(path, targets);
    } catch (...) {
        std::error_code ec;
        // A marker that is still there means the files may be partly replaced, so the handle is
        // blocked through broken. Without one, only the exception is passed on.
        if (std::filesystem::exists(fileset::marker(path), ec))
            broken = "a pack or zap was cut short; open the table again to finish it";
        throw;
    }
    count = n;
    refreshHeader();
    // The table file is a different one now, so the next append has to compare its count with the
    // file size again.
    countChecked = false;
    modified = true;
    if (memo) memo->reload();
    if (index) index->reload();
}

// Copies the live records, their memos and their keys into new files beside the old ones in a
// single scan, then swaps the whole set in. The current files are only read until replaceSet, so
// an earlier failure leaves the table as it was.
void Table::pack() {
    d->requireExclusive("pack");
    const uint32_t n = d->count;
    NewFiles made(d->path);
    made.files.push_back(d->path);
    std::unique_ptr<MemoFile> fresh;
    if (d->memo) {
        made.files.push_back(d->memo->path());
        fresh = MemoFile::create(fileset::newName(d->memo->path()),
                                 static_cast<uint16_t>(d->memo->blockSize()));
    }
    std::unique_ptr<IndexRebuild> keys;
    if (d->index) {
        made.files.push_back(d->index->filePath());
        keys = d->index->rebuildBeside();
    }
    OsFile out = OsFile::create(fileset::newName(d->path));
    std::string buf;
    // Records start right behind the space for the header, which is written last because the
    // number kept is known only after the scan.
    uint64_t at = d->hl;
    auto spill = [&] {
        out.writeAt(at, buf);
        at += buf.size();
        buf.clear();
    };
    uint32_t kept = 0;
    Record rec;
    scan(1, n, [&](uint32_t, const Record& old) {
        if (old.deleted()) return;
        // kept is also the record's new number, counted from 1; with record 2 of 3 deleted, old
        // record 3 becomes 2. Its keys are added under that number.
        ++kept;
        // Keys come from the record as it was: memo values are still read from the old file.
        if (keys) keys->add(kept, old);
        // A copy, because the memo pointers below are changed in it while old must keep pointing
        // into the old memo file.
        rec.bytes = old.bytes;
        if (fresh) {
            // Live memo values move to the fresh file in record order.
            for (size_t i = 0; i < d->fields.size(); ++i) {
                const FieldDef& f = d->fields[i];
                if (!isMemo(f.type)) continue;
                if (f.nullBit >= 0 && d->nullBit(rec.bytes, f.nullBit)) {
                    // A null memo keeps no block in the packed file.
                    std::copy_n(d->blank.begin() + f.offset, f.length,
                                rec.bytes.begin() + f.offset);
                    continue;
                }
                // Must run before the pointer is overwritten: get follows the one in rec, which
                // still names a block of the old memo file.
                Value v = get(rec, static_cast<int>(i));
                uint32_t oldBlock = 0;
                if (f.length == 4)
                    oldBlock =
                        getLe32(reinterpret_cast<unsigned char*>(rec.bytes.data()) + f.offset);
                uint32_t type = 0;
                if (oldBlock) type = d->memo->read(oldBlock).type;
                uint32_t nb = fresh->appendPrivate(type, v.asText());
                if (f.length == 4) {
                    putLe32(reinterpret_cast<unsigned char*>(rec.bytes.data()) + f.offset, nb);
                } else {
                    // The digit form of a pointer, as putMemoPointer writes it: block 57 in ten
                    // bytes is eight blanks and "57", and block 0 is all blanks.
                    std::string digits = nb ? std::to_string(nb) : std::string();
                    std::fill_n(rec.bytes.begin() + f.offset, f.length, ' ');
                    std::copy(digits.begin(), digits.end(),
                              rec.bytes.begin() + f.offset + f.length - digits.size());
                }
            }
        }
        buf += rec.bytes;
        // Writes in pieces of about 1 MiB, so memory use does not grow with the table.
        if (buf.size() >= (1u << 20)) spill();
    });
    // The end-of-file byte follows the last record and is written even when no record is kept.
    buf.push_back('\x1A');
    spill();
    out.writeAt(0, d->headerFor(kept));
    // The table, memo and index files are all finished before replaceSet puts them in place of the
    // current ones.
    out.close();
    fresh.reset();
    if (keys) keys->finish();
    d->replaceSet(kept);
}

// Like pack with nothing kept: a header with count 0, an empty memo file of the same block size
// and an index rebuilt without keys. No record is read.
void Table::zap() {
    d->requireExclusive("zap");
    NewFiles made(d->path);
    made.files.push_back(d->path);
    {
        // The inner block ends the life of out, so the new file is no longer held open when
        // replaceSet runs.
        OsFile out = OsFile::create(fileset::newName(d->path));
        out.writeAt(0, d->headerFor(0) + '\x1A');
    }
    if (d->memo) {
        made.files.push_back(d->memo->path());
        MemoFile::create(fileset::newName(d->memo->path()),
                         static_cast<uint16_t>(d->memo->blockSize()));
    }
    if (d->index) {
        made.files.push_back(d->index->filePath());
        d->index->rebuildBeside()->finish();
    }
    d->replaceSet(0);
}

void Table::copyTo(const std::filesystem::path& dest, const std::vector<std::string>& fieldNames,
                   CreateOptions opts, bool skipDeleted) {
    std::vector<int> src;
    // An empty list means all fields. Otherwise the copy has the fields in the order of the list,
    // and an unknown name fails before the destination is created.
    if (fieldNames.empty()) {
        for (size_t i = 0; i < d->fields.size(); ++i) src.push_back(static_cast<int>(i));
    } else {
        for (const std::string& n : fieldNames) {
            int i = fieldIndex(n);
            if (i < 0) d->fail("no field named " + n);
            src.push_back(i);
        }
    }
    std::vector<FieldDef> defs;
    for (int i : src) {
        FieldDef f = d->fields[static_cast<size_t>(i)];
        // Offset and bit numbers describe this table's record layout and do not apply to the new
        // one.
        f.offset = 0;
        f.nullBit = f.lengthBit = -1;
        if (opts.variant != Variant::Current) f.flags = 0;
        defs.push_back(f);
    }
    // A code page left at its default counts as not chosen, and the copy then takes this table's.
    if (opts.codePage == CreateOptions{}.codePage) opts.codePage = codePage();
    auto out = Table::create(dest, defs, opts);
    // Counters carry over: the copy goes on numbering where this table stands.
    Impl& o = *out->d;
    for (size_t k = 0; k < o.fields.size(); ++k) {
        FieldDef& f = o.fields[k];
        if (!(f.flags & fieldflag::AutoInc)) continue;
        // Relies on field k of the copy coming from src[k]. The counter is set both in memory and
        // in the field's descriptor on disk, so the two agree.
        const FieldDef& s = d->fields[static_cast<size_t>(src[k])];
        f.autoNext = s.autoNext;
        unsigned char c[4];
        putLe32(c, static_cast<uint32_t>(f.autoNext));
        o.file.writeAt(o.descPos[k] + 19, c, 4);
    }
    flush();
    uint32_t n = recordCount();
    for (uint32_t r = 1; r <= n; ++r) {
        Record rec = read(r);
        if (skipDeleted && rec.deleted()) continue;
        Record nr = out->blankRecord();
        // Byte 0 is the deletion mark, which no field covers, so it is carried over separately.
        nr.bytes[0] = rec.bytes[0];
        for (size_t k = 0; k < src.size(); ++k) out->set(nr, static_cast<int>(k), get(rec, src[k]));
        // false keeps the autoincrement values just copied instead of numbering the records anew.
        o.appendRaw(nr, false);
    }
    out->close();
}

// Values go through get and set, so field types, widths and offsets may differ between the tables.
// Fields without a partner in src stay blank.
uint32_t Table::appendFrom(Table& src, bool skipDeleted) {
    d->requireWritable();
    // Pairs (our field, their field) matched by name.
    std::vector<std::pair<int, int>> pairs;
    for (size_t i = 0; i < d->fields.size(); ++i) {
        int j = src.fieldIndex(d->fields[i].name);
        // Our autoincrement fields are left out, so their numbers come from this table's counter
        // and not from src.
        if (j >= 0 && !(d->fields[i].flags & fieldflag::AutoInc))
            pairs.emplace_back(static_cast<int>(i), j);
    }
    uint32_t added = 0;
    // The count is taken once, so records added to src during the loop are not visited.
    uint32_t n = src.recordCount();
    for (uint32_t r = 1; r <= n; ++r) {
        Record rec = src.read(r);
        if (skipDeleted && rec.deleted()) continue;
        Record nr = blankRecord();
        nr.bytes[0] = rec.bytes[0];
        for (auto [mine, theirs] : pairs) {
            Value v = src.get(rec, theirs);
            const FieldDef& tf = src.fields()[static_cast<size_t>(theirs)];
            // Bytes are converted only when the code pages differ, and never for fields flagged as
            // binary, whose bytes are not characters. The detour through UTF-8 serves any pair of
            // pages.
            if (v.isText() && src.codePage() != codePage() && !(tf.flags & fieldflag::Binary)) {
                // Same characters, our code page.
                v = Value::text(fromUtf8(toUtf8(v.asText(), src.codePage()), codePage()));
            }
            try {
                set(nr, mine, v);
            } catch (const Error&) {
                // A value this field cannot hold (other type, too wide) leaves it blank.
                Record blank = blankRecord();
                const FieldDef& f = d->fields[static_cast<size_t>(mine)];
                // Only this field's bytes are reset; values already set in nr stay, and the record
                // is still appended.
                std::copy_n(blank.bytes.begin() + f.offset, f.length, nr.bytes.begin() + f.offset);
            }
        }
        append(std::move(nr));
        ++added;
    }
    return added;
}

}  // namespace tb::xbase
