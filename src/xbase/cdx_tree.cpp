// B-tree operations over (key bytes, record number) pairs of one tag.
#include <algorithm>
#include <bit>
#include <cstring>

#include "xbase/cdx_file.h"
#include "xbase/value.h"

namespace tb::xbase::cdx {

namespace {
constexpr int kMaxDepth = 32;

// A bulk build leaves room in each leaf for one or two more of its entries (one and a
// half by their average size, 24 to 96 of the 488 bytes)...
size_t leafRoom(size_t entries, size_t bytes) {
    return entries == 0 ? 0 : std::clamp<size_t>(3 * bytes / entries / 2, 24, 96);
}
// ... and fills interior pages to seven eighths of their entries.
size_t buildFill(size_t cap) { return std::max<size_t>(2, cap - std::max<size_t>(1, cap / 8)); }

Entry entryOf(const Node& n, size_t i) { return Entry{std::string(n.key(i)), n.recnos[i]}; }

bool sameLast(const Node& parent, size_t i, const Node& child) {
    size_t last = child.size() - 1;
    return parent.recnos[i] == child.recnos[last] && parent.key(i) == child.key(last);
}

void setEntry(Node& parent, size_t i, const Node& child) {
    size_t last = child.size() - 1;
    std::memcpy(parent.keys.data() + i * size_t(parent.keyLen), child.key(last).data(),
                size_t(parent.keyLen));
    parent.recnos[i] = child.recnos[last];
    parent.children[i] = child.offset;
}
}  // namespace

Tree::Tree(File& file, uint32_t header, int keyLen, char fill, std::string what)
    : file_(file), header_(header), keyLen_(keyLen), fill_(fill), what_(std::move(what)) {}

uint32_t Tree::root() { return file_.readRoot(header_); }
void Tree::setRoot(uint32_t page) { file_.writeRoot(header_, page); }

std::vector<Tree::Step> Tree::descend(const std::string& key, uint32_t recno, Node*& leaf,
                                      size_t& pos) {
    if (key.size() != size_t(keyLen_)) throw Error(what_ + ": key length does not match");
    std::vector<Step> path;
    uint32_t page = root();
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        Node& n = file_.node(page, keyLen_, fill_, what_);
        if (n.leaf()) {
            leaf = &n;
            pos = lowerIndex(n, key, recno);
            return path;
        }
        if (n.size() == 0) throw Error(what_ + ": broken index page (empty interior node)");
        size_t i = std::min(lowerIndex(n, key, recno), n.size() - 1);
        path.push_back({page, i});
        page = n.children[i];
    }
    throw Error(what_ + ": broken index (tree too deep)");
}

// More steps along a sibling chain than the file has pages (the size is asked for only
// on long chains).
bool Tree::tooFar(uint32_t steps) { return steps >= 64 && steps > file_.pageLimit(); }

[[noreturn]] void Tree::loop(const char* where) {
    throw Error(what_ + ": broken index (" + where + ")");
}

std::optional<Entry> Tree::firstOf(uint32_t page, bool wantLast) {
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        Node* n = &file_.node(page, keyLen_, fill_, what_);
        if (n->leaf()) {
            // Skip empty leaves along the sibling chain.
            for (uint32_t guard = 0; n->size() == 0; ++guard) {
                uint32_t next = wantLast ? n->left : n->right;
                if (next == kNone) return std::nullopt;
                if (tooFar(guard)) loop("sibling loop");
                n = &file_.node(next, keyLen_, fill_, what_);
            }
            return entryOf(*n, wantLast ? n->size() - 1 : 0);
        }
        if (n->size() == 0) return std::nullopt;
        page = n->children[wantLast ? n->size() - 1 : 0];
    }
    loop("tree too deep");
}

std::optional<Entry> Tree::first() { return firstOf(root(), false); }
std::optional<Entry> Tree::last() { return firstOf(root(), true); }

// Along the sibling chain the position is searched again in every page, so a walk
// always moves forward, even where a parent entry is stale.
std::optional<Entry> Tree::lowerBound(const std::string& key, uint32_t recno) {
    Node* n;
    size_t pos;
    descend(key, recno, n, pos);
    for (uint32_t guard = 0; pos >= n->size(); ++guard) {
        if (n->right == kNone) return std::nullopt;
        if (tooFar(guard)) loop("sibling loop");
        n = &file_.node(n->right, keyLen_, fill_, what_);
        pos = lowerIndex(*n, key, recno);
    }
    return entryOf(*n, pos);
}

std::optional<Entry> Tree::lastBelow(const std::string& key, uint32_t recno) {
    Node* n;
    size_t pos;
    descend(key, recno, n, pos);
    for (uint32_t guard = 0; pos == 0; ++guard) {
        if (n->left == kNone) return std::nullopt;
        if (tooFar(guard)) loop("sibling loop");
        n = &file_.node(n->left, keyLen_, fill_, what_);
        pos = lowerIndex(*n, key, recno);
    }
    return entryOf(*n, pos - 1);
}

bool Tree::contains(const std::string& key, uint32_t recno) {
    Node* n;
    size_t pos;
    descend(key, recno, n, pos);
    return pos < n->size() && n->compare(pos, key, recno) == 0;
}

void Tree::insert(const std::string& key, uint32_t recno) {
    File::Change change(file_);
    Node* leaf;
    size_t pos;
    std::vector<Step> path = descend(key, recno, leaf, pos);
    // An entry the tree holds already is not made twice: a rebuild from the table (a
    // mend) made it while the write that asks for it was on its way to the index.
    if (pos < leaf->size() && leaf->compare(pos, key, recno) == 0) return;
    file_.editing(leaf->offset);
    leaf->insert(pos, key, recno);
    propagate(path, *leaf);
    change.commit();
}

// Pieces of a node that does not fit, in order, each fitting its page: halves when
// they fit, otherwise as many full pages as it takes (a leaf another engine packed
// tighter than we do may need more than two).
std::vector<Node> Tree::split(const Node& cur) {
    const size_t n = cur.size();
    const size_t len = size_t(keyLen_);
    std::vector<size_t> starts{0};
    if (!cur.leaf()) {
        const size_t cap = interiorCapacity(keyLen_);
        const size_t k = std::max<size_t>(2, (n + cap - 1) / cap);
        for (size_t j = 1; j < k; ++j) starts.push_back(n * j / k);
    } else {
        // Bytes of entry i as the first of a page and after its predecessor; the entry
        // size of the whole node bounds that of every piece.
        uint32_t maxRec = 0;
        for (uint32_t r : cur.recnos) maxRec = std::max(maxRec, r);
        const size_t e = size_t(leafWidths(keyLen_, maxRec).entryBytes);
        std::vector<size_t> alone(n), after(n);
        size_t total = 0;
        for (size_t i = 0; i < n; ++i) {
            const char* k = cur.keys.data() + i * len;
            size_t trail = 0;
            while (trail < len && k[len - 1 - trail] == fill_) ++trail;
            size_t dup = 0;
            if (i > 0) {
                const char* prev = k - len;
                size_t prevLen = len;
                while (prevLen > 0 && prev[prevLen - 1] == fill_) --prevLen;
                size_t limit = std::min(len - trail, prevLen);
                while (dup < limit && prev[dup] == k[dup]) ++dup;
            }
            alone[i] = e + len - trail;
            after[i] = e + len - trail - dup;
            total += after[i];
        }
        const size_t room = kPageSize - kLeafHeader;
        auto fill = [&](size_t budget) {
            starts.assign(1, 0);
            size_t used = alone[0];
            for (size_t i = 1; i < n; ++i) {
                if (used + after[i] > budget) {
                    starts.push_back(i);
                    used = alone[i];
                } else {
                    used += after[i];
                }
            }
            return starts.size();
        };
        // Two halves when they fit, otherwise pages filled to the brim.
        if (fill(std::min(room, (total + 1) / 2 + len + e)) > 2 || starts.size() < 2) {
            fill(room);
            if (starts.size() < 2) starts.push_back(n / 2);
        }
    }
    std::vector<Node> out(starts.size());
    for (size_t j = 0; j < starts.size(); ++j) {
        size_t a = starts[j], b = j + 1 < starts.size() ? starts[j + 1] : n;
        Node& p = out[j];
        p.keyLen = keyLen_;
        p.attributes = uint16_t(cur.attributes & ~attr::Root);
        p.keys.assign(cur.keys, a * len, (b - a) * len);
        p.recnos.assign(cur.recnos.begin() + long(a), cur.recnos.begin() + long(b));
        if (!cur.leaf())
            p.children.assign(cur.children.begin() + long(a), cur.children.begin() + long(b));
        if (!nodeFits(p, fill_)) throw Error(what_ + ": keys too long for an index page");
    }
    return out;
}

// Writes a changed node; splits it when it does not fit and carries the changes upwards.
// The writes go out when the change ends: the new pages first, then the parent that
// links them in (the root pointer for a new root), then the old right neighbour's
// pointer, then the page that shrank. Cut short in between, the page not yet written
// still holds the entries that moved, so every entry is found by descent and a walk
// along the leaves meets each once.
void Tree::propagate(std::vector<Step>& path, Node& start) {
    bool freeChecked = false;
    Node* cur = &start;
    for (;;) {
        if (file_.tryWriteNode(*cur, fill_)) {
            // Parent entries hold the largest entry of each child.
            while (!path.empty() && cur->size() > 0) {
                Step s = path.back();
                path.pop_back();
                Node& parent = file_.node(s.page, keyLen_, fill_, what_);
                if (sameLast(parent, s.index, *cur)) return;
                file_.editing(parent.offset);
                setEntry(parent, s.index, *cur);
                file_.writeNode(parent, fill_);
                cur = &parent;
            }
            return;
        }
        std::vector<Node> parts = split(*cur);
        if (!freeChecked) {
            // Refuse a damaged free list before the first write.
            file_.checkFreeList(parts.size() + path.size() + 1);
            freeChecked = true;
        }
        // cur may be the cached node, which its first part replaces.
        const uint32_t curLeft = cur->left, curRight = cur->right;
        // A page reached without a parent is the root, whatever its flag says (a root
        // split cut short leaves the old root's page without it).
        const bool wasRoot = cur->root() || path.empty();
        parts[0].offset = cur->offset;
        for (size_t j = 1; j < parts.size(); ++j) parts[j].offset = file_.allocPage();
        for (size_t j = 0; j < parts.size(); ++j) {
            parts[j].left = j == 0 ? curLeft : parts[j - 1].offset;
            parts[j].right = j + 1 == parts.size() ? curRight : parts[j + 1].offset;
        }
        for (size_t j = 1; j < parts.size(); ++j) file_.writeNode(parts[j], fill_);
        if (wasRoot) {
            Node root;
            root.keyLen = keyLen_;
            root.attributes = attr::Root;
            for (size_t j = 0; j < parts.size(); ++j) {
                root.insert(j, std::string(keyLen_, '\0'), 0, 0);
                setEntry(root, j, parts[j]);
            }
            root.offset = file_.allocPage();
            if (!nodeFits(root, fill_)) {
                // More pieces than one interior page holds: the new root splits in turn
                // and sets the tag's root.
                file_.writeNode(parts[0], fill_);
                std::vector<Step> none;
                propagate(none, root);
                return;
            }
            const uint32_t rootOffset = root.offset;
            file_.writeNode(std::move(root), fill_);
            file_.writeNode(parts[0], fill_);
            setRoot(rootOffset);
            return;
        }
        file_.writeNode(parts[0], fill_);
        if (curRight != kNone) file_.patchLink(curRight, false, parts.back().offset);
        Step s = path.back();
        path.pop_back();
        Node& parent = file_.node(s.page, keyLen_, fill_, what_);
        file_.editing(parent.offset);
        setEntry(parent, s.index, parts[0]);
        for (size_t j = 1; j < parts.size(); ++j) {
            parent.insert(s.index + j, std::string(keyLen_, '\0'), 0, 0);
            setEntry(parent, s.index + j, parts[j]);
        }
        cur = &parent;
    }
}

bool Tree::remove(const std::string& key, uint32_t recno) {
    File::Change change(file_);
    Node* cur;
    size_t pos;
    std::vector<Step> path = descend(key, recno, cur, pos);
    if (pos >= cur->size() || cur->compare(pos, key, recno) != 0) return false;
    file_.editing(cur->offset);
    cur->erase(pos);
    for (;;) {
        if (cur->size() > 0 || cur->root() || path.empty()) {
            if (cur->size() == 0 && !cur->leaf()) {
                cur->attributes = attr::Root | attr::Leaf;
                cur->children.clear();
            }
            propagate(path, *cur);
            change.commit();
            return true;
        }
        // An empty page leaves the tree; its neighbours' pointers change in place.
        const uint32_t off = cur->offset, left = cur->left, right = cur->right;
        if (left != kNone) file_.patchLink(left, true, right);
        if (right != kNone) file_.patchLink(right, false, left);
        file_.freePage(off);
        Step s = path.back();
        path.pop_back();
        cur = &file_.node(s.page, keyLen_, fill_, what_);
        file_.editing(cur->offset);
        cur->erase(s.index);
    }
}

TreeBuilder::TreeBuilder(int keyLen, char fill, Sink sink)
    : len_(size_t(keyLen)), fill_(fill), sink_(std::move(sink)) {
    up_.keyLen = keyLen;
    up_.attributes = 0;
    leaf_.keyLen = keyLen;
    pending_.keyLen = keyLen;
}

// Leaves are filled left to right leaving room for a few keys, so that the appends that
// follow a build do not split nearly every leaf.
void TreeBuilder::add(const char* k, uint32_t recno) {
    const size_t trail = trailingFill(k, len_, fill_);
    const size_t inLeaf = leaf_.size();
    size_t dup = 0;
    if (inLeaf > 0) {
        const char* prev = leaf_.keys.data() + (inLeaf - 1) * len_;
        dup = sharedPrefix(prev, k, std::min(len_ - trail, len_ - prevTrail_));
    }
    prevTrail_ = trail;
    size_t f = len_ - dup - trail;
    uint32_t m = std::max(maxRec_, recno);
    // The widths depend on how many bits the largest record number takes.
    uint8_t& known = entryBytes_[std::bit_width(m)];
    if (known == 0) known = uint8_t(leafWidths(int(len_), m).entryBytes);
    const size_t e = known;
    const size_t used = inLeaf * e + fresh_;
    if (inLeaf > 0 && used + e + f > kPageSize - kLeafHeader - leafRoom(inLeaf, used)) {
        closeLeaf();
        fresh_ = len_ - trail;
        maxRec_ = recno;
        dup = 0;
    } else {
        fresh_ += f;
        maxRec_ = m;
    }
    leaf_.keys.append(k, len_);
    leaf_.recnos.push_back(recno);
    dups_.push_back(uint8_t(dup));
    trails_.push_back(uint8_t(trail));
}

void TreeBuilder::putPage(const Node& n) {
    const bool fits = n.leaf() && n.size() == pendingDups_.size()
                          ? encodeLeaf(n, pendingDups_.data(), pendingTrails_.data(), page_)
                          : encodePage(n, fill_, page_);
    if (!fits)
        throw Error(n.leaf() ? "index build: keys too long for an index page"
                             : "index build: interior page overflow");
    sink_(page_, kPageSize);
}

// A closed leaf waits until the next one tells whether it has a right sibling.
void TreeBuilder::closeLeaf() {
    const uint32_t offset = uint32_t(leaves_ * kPageSize);
    if (leaves_ > 0) {
        pending_.right = offset;
        putPage(pending_);
    }
    pending_.offset = offset;
    pending_.attributes = attr::Leaf;
    pending_.left = leaves_ == 0 ? kNone : offset - kPageSize;
    pending_.right = kNone;
    pending_.keys.swap(leaf_.keys);
    pending_.recnos.swap(leaf_.recnos);
    pendingDups_.swap(dups_);
    pendingTrails_.swap(trails_);
    leaf_.keys.clear();
    leaf_.recnos.clear();
    dups_.clear();
    trails_.clear();
    if (pending_.size() > 0)
        up_.insert(up_.size(), pending_.key(pending_.size() - 1), pending_.recnos.back(), offset);
    ++leaves_;
}

uint32_t TreeBuilder::finish() {
    if (leaf_.size() > 0 || leaves_ == 0) closeLeaf();
    if (leaves_ == 1) pending_.attributes = uint16_t(attr::Leaf | attr::Root);
    putPage(pending_);
    const size_t leaves = leaves_;
    uint32_t next = uint32_t(leaves * kPageSize);
    uint32_t rootOff = 0;
    // Interior levels until one page holds them all.
    const size_t cap = buildFill(interiorCapacity(int(len_)));
    Node up = std::move(up_);
    while (leaves > 1 && up.size() > 0) {
        size_t pages = (up.size() + cap - 1) / cap;
        Node above;
        above.keyLen = int(len_);
        for (size_t j = 0; j < pages; ++j) {
            Node n;
            n.keyLen = int(len_);
            n.offset = next + uint32_t(j * kPageSize);
            n.attributes = pages == 1 ? attr::Root : 0;
            n.left = j == 0 ? kNone : n.offset - kPageSize;
            n.right = j + 1 == pages ? kNone : n.offset + kPageSize;
            size_t a = j * cap, b = std::min(up.size(), a + cap);
            n.keys.assign(up.keys, a * len_, (b - a) * len_);
            n.recnos.assign(up.recnos.begin() + long(a), up.recnos.begin() + long(b));
            n.children.assign(up.children.begin() + long(a), up.children.begin() + long(b));
            putPage(n);
            above.insert(above.size(), n.key(n.size() - 1), n.recnos.back(), n.offset);
        }
        rootOff = next;
        next += uint32_t(pages * kPageSize);
        if (pages == 1) break;
        up = std::move(above);
    }
    return rootOff;
}

Tree::Prepared Tree::prepare(const std::string& keys, const std::vector<uint32_t>& recnos,
                             int keyLen, char fill) {
    std::vector<uint8_t> out;
    TreeBuilder b(keyLen, fill, [&](const uint8_t* page, size_t n) {
        out.insert(out.end(), page, page + n);
    });
    const size_t len = size_t(keyLen);
    for (size_t i = 0; i < recnos.size(); ++i) b.add(keys.data() + i * len, recnos[i]);
    const uint32_t root = b.finish();
    return Prepared{std::move(out), root};
}

uint32_t Tree::beginWrite() {
    freePages();
    return file_.endOfFile();
}

void Tree::writePieces(uint32_t base, uint32_t at, uint8_t* pages, size_t bytes) {
    const size_t len = size_t(keyLen_);
    for (size_t off = 0; off < bytes; off += kPageSize) {
        uint8_t* page = pages + off;
        for (int link : {4, 8})
            if (getLe32(page + link) != kNone) putLe32(page + link, getLe32(page + link) + base);
        if (getLe16(page) & attr::Leaf) continue;
        size_t n = getLe16(page + 2);
        for (size_t i = 0; i < n; ++i) {
            uint8_t* child = page + kNodeHeader + i * (len + 8) + len + 4;
            putBe32(child, getBe32(child) + base);
        }
    }
    file_.writeRaw(base + at, pages, bytes);
}

void Tree::endWrite(uint32_t base, uint32_t root) { setRoot(base + root); }

void Tree::write(Prepared& p) {
    const uint32_t base = beginWrite();
    writePieces(base, 0, p.pages.data(), p.pages.size());
    endWrite(base, p.root);
}

void Tree::build(const std::string& keys, const std::vector<uint32_t>& recnos) {
    Prepared p = prepare(keys, recnos, keyLen_, fill_);
    write(p);
}

void Tree::verify(std::vector<std::string>& problems, std::unordered_set<uint32_t>& pages) {
    const size_t before = problems.size();
    // True once enough is said about this tree.
    auto bad = [&](const std::string& s) {
        problems.push_back(what_ + ": " + s);
        return problems.size() - before >= 5;
    };
    auto at = [](uint32_t off) { return "page " + std::to_string(off); };
    struct Want {
        uint32_t page;
        bool hasParent;
        std::string key;  // the parent's entry for the page
        uint32_t recno;
    };
    std::unordered_set<uint32_t> mine;
    // Level by level from the root; returns at the first finding that ends the walk.
    auto walk = [&] {
        std::vector<Want> level{{root(), false, std::string(), 0}};
        std::string prevKey;
        uint32_t prevRecno = 0;
        bool havePrev = false;
        for (int depth = 0; !level.empty(); ++depth) {
            if (depth > kMaxDepth) {
                bad("tree too deep");
                break;
            }
            std::vector<Want> below;
            uint32_t prevPage = kNone, prevRight = kNone;
            bool leafLevel = false;
            for (size_t j = 0; j < level.size(); ++j) {
                const Want& w = level[j];
                if (!mine.insert(w.page).second || pages.count(w.page)) {
                    bad(at(w.page) + " is reached twice");
                    return;
                }
                Node n;
                try {
                    n = file_.node(w.page, keyLen_, fill_, what_);
                } catch (const Error& e) {
                    problems.push_back(e.what());
                    return;
                }
                if (j == 0) leafLevel = n.leaf();
                if (n.leaf() != leafLevel && bad(at(w.page) + ": leaves at different depths"))
                    return;
                if (n.left != prevPage &&
                    bad(at(w.page) + ": left sibling " + std::to_string(n.left) +
                        ", the tree gives " + std::to_string(prevPage)))
                    return;
                if (j > 0 && prevRight != w.page &&
                    bad(at(prevPage) + ": right sibling " + std::to_string(prevRight) +
                        ", the tree gives " + std::to_string(w.page)))
                    return;
                if (j + 1 == level.size() && n.right != kNone &&
                    bad(at(w.page) + ": right sibling " + std::to_string(n.right) +
                        " after the last page of its level"))
                    return;
                prevPage = w.page;
                prevRight = n.right;
                if (n.size() == 0) {
                    if (!n.leaf() && bad(at(w.page) + ": empty interior page")) return;
                    continue;
                }
                const size_t last = n.size() - 1;
                if (w.hasParent && (n.key(last) != w.key || n.recnos[last] != w.recno) &&
                    bad(at(w.page) + ": its parent's entry is not its last entry"))
                    return;
                if (!n.leaf()) {
                    for (size_t i = 0; i < n.size(); ++i)
                        below.push_back({n.children[i], true, std::string(n.key(i)), n.recnos[i]});
                    continue;
                }
                for (size_t i = 0; i < n.size(); ++i) {
                    if (havePrev && n.compare(i, prevKey, prevRecno) <= 0 &&
                        bad(at(w.page) + ": entry " + std::to_string(i + 1) + " out of order"))
                        return;
                    prevKey.assign(n.key(i));
                    prevRecno = n.recnos[i];
                    havePrev = true;
                }
            }
            level = std::move(below);
        }
    };
    walk();
    pages.insert(mine.begin(), mine.end());
}

bool Tree::collectPages(std::vector<uint32_t>& out) {
    std::vector<std::string> problems;
    std::unordered_set<uint32_t> pages;
    verify(problems, pages);
    if (!problems.empty()) return false;
    out.assign(pages.begin(), pages.end());
    return true;
}

// The pages of a damaged tree are left where they are (they may belong to another
// tree); a rebuild writes its pages at the end of the file anyway.
void Tree::freePages() {
    std::vector<uint32_t> pages;
    if (!collectPages(pages)) return;
    std::sort(pages.begin(), pages.end());
    for (uint32_t p : pages) file_.freePage(p);
}

std::vector<Entry> Tree::entries() {
    std::vector<Entry> out;
    std::optional<Entry> f = first();
    if (!f) return out;
    Node* n;
    size_t pos;
    descend(f->key, f->recno, n, pos);
    std::unordered_set<uint32_t> seen{n->offset};
    for (;;) {
        for (size_t i = pos; i < n->size(); ++i) out.push_back(entryOf(*n, i));
        if (n->right == kNone) break;
        if (!seen.insert(n->right).second) loop("sibling loop");
        n = &file_.node(n->right, keyLen_, fill_, what_);
        pos = 0;
    }
    return out;
}

}  // namespace tb::xbase::cdx
