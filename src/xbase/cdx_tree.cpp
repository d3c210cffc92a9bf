// B-tree operations over (key bytes, record number) pairs of one tag.
#include <algorithm>

#include "xbase/cdx_file.h"
#include "xbase/value.h"

namespace tb::xbase::cdx {

namespace {
constexpr int kMaxDepth = 32;

// First index whose entry is >= (key, recno).
size_t lowerIndex(const Node& n, const std::string& key, uint32_t recno) {
    size_t lo = 0, hi = n.size();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (n.compare(mid, key, recno) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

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

std::optional<Entry> Tree::firstOf(uint32_t page, bool wantLast) {
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        Node* n = &file_.node(page, keyLen_, fill_, what_);
        if (n->leaf()) {
            // Skip empty leaves along the sibling chain.
            for (int guard = 0; n->size() == 0; ++guard) {
                uint32_t next = wantLast ? n->left : n->right;
                if (next == kNone || guard > 1000000) return std::nullopt;
                n = &file_.node(next, keyLen_, fill_, what_);
            }
            return entryOf(*n, wantLast ? n->size() - 1 : 0);
        }
        if (n->size() == 0) return std::nullopt;
        page = n->children[wantLast ? n->size() - 1 : 0];
    }
    throw Error(what_ + ": broken index (tree too deep)");
}

std::optional<Entry> Tree::first() { return firstOf(root(), false); }
std::optional<Entry> Tree::last() { return firstOf(root(), true); }

std::optional<Entry> Tree::lowerBound(const std::string& key, uint32_t recno) {
    Node* n;
    size_t pos;
    descend(key, recno, n, pos);
    for (int guard = 0; pos >= n->size(); ++guard) {
        if (n->right == kNone || guard > 1000000) return std::nullopt;
        n = &file_.node(n->right, keyLen_, fill_, what_);
        pos = 0;
    }
    return entryOf(*n, pos);
}

std::optional<Entry> Tree::lastBelow(const std::string& key, uint32_t recno) {
    Node* n;
    size_t pos;
    descend(key, recno, n, pos);
    for (int guard = 0; pos == 0; ++guard) {
        if (n->left == kNone || guard > 1000000) return std::nullopt;
        n = &file_.node(n->left, keyLen_, fill_, what_);
        pos = n->size();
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
    Node* leafp;
    size_t pos;
    std::vector<Step> path = descend(key, recno, leafp, pos);
    Node cur = *leafp;
    cur.insert(pos, key, recno);
    propagate(path, std::move(cur));
}

// Writes a changed node; splits it when it overflows and carries the changes upwards.
void Tree::propagate(std::vector<Step>& path, Node cur) {
    const size_t cap = interiorCapacity(keyLen_);
    for (;;) {
        bool fits = cur.leaf() ? leafFits(cur, fill_) : cur.size() <= cap;
        if (fits) {
            file_.writeNode(cur, fill_);
            // Parent entries hold the largest entry of each child.
            while (!path.empty() && cur.size() > 0) {
                Step s = path.back();
                path.pop_back();
                Node parent = file_.node(s.page, keyLen_, fill_, what_);
                if (sameLast(parent, s.index, cur)) return;
                setEntry(parent, s.index, cur);
                file_.writeNode(parent, fill_);
                cur = std::move(parent);
            }
            return;
        }
        Node right;
        right.keyLen = keyLen_;
        right.attributes = uint16_t(cur.attributes & ~attr::Root);
        right.offset = file_.allocPage();
        cur.moveTail(cur.size() / 2, right);
        if (cur.leaf() && (!leafFits(cur, fill_) || !leafFits(right, fill_)))
            throw Error(what_ + ": keys too long for an index page");
        right.left = cur.offset;
        right.right = cur.right;
        if (cur.right != kNone) {
            Node next = file_.node(cur.right, keyLen_, fill_, what_);
            next.left = right.offset;
            file_.writeNode(next, fill_);
        }
        cur.right = right.offset;
        if (cur.root()) {
            cur.attributes = uint16_t(cur.attributes & ~attr::Root);
            Node root;
            root.keyLen = keyLen_;
            root.attributes = attr::Root;
            root.offset = file_.allocPage();
            root.insert(0, std::string(keyLen_, '\0'), 0, 0);
            root.insert(1, std::string(keyLen_, '\0'), 0, 0);
            setEntry(root, 0, cur);
            setEntry(root, 1, right);
            file_.writeNode(cur, fill_);
            file_.writeNode(right, fill_);
            file_.writeNode(root, fill_);
            setRoot(root.offset);
            return;
        }
        file_.writeNode(cur, fill_);
        file_.writeNode(right, fill_);
        Step s = path.back();
        path.pop_back();
        Node parent = file_.node(s.page, keyLen_, fill_, what_);
        setEntry(parent, s.index, cur);
        parent.insert(s.index + 1, std::string(keyLen_, '\0'), 0, 0);
        setEntry(parent, s.index + 1, right);
        cur = std::move(parent);
    }
}

bool Tree::remove(const std::string& key, uint32_t recno) {
    Node* leafp;
    size_t pos;
    std::vector<Step> path = descend(key, recno, leafp, pos);
    if (pos >= leafp->size() || leafp->compare(pos, key, recno) != 0) return false;
    Node cur = *leafp;
    cur.erase(pos);
    for (;;) {
        if (cur.size() > 0 || cur.root() || path.empty()) {
            if (cur.size() == 0 && !cur.leaf()) {
                cur.attributes = attr::Root | attr::Leaf;
                cur.children.clear();
            }
            propagate(path, std::move(cur));
            return true;
        }
        // An empty page leaves the tree.
        if (cur.left != kNone) {
            Node l = file_.node(cur.left, keyLen_, fill_, what_);
            l.right = cur.right;
            file_.writeNode(l, fill_);
        }
        if (cur.right != kNone) {
            Node r = file_.node(cur.right, keyLen_, fill_, what_);
            r.left = cur.left;
            file_.writeNode(r, fill_);
        }
        file_.freePage(cur.offset);
        Step s = path.back();
        path.pop_back();
        cur = file_.node(s.page, keyLen_, fill_, what_);
        cur.erase(s.index);
    }
}

Tree::Prepared Tree::prepare(const std::string& keys, const std::vector<uint32_t>& recnos,
                             int keyLen, char fill) {
    const int keyLen_ = keyLen;
    const char fill_ = fill;
    const size_t count = recnos.size();
    const size_t len = size_t(keyLen_);
    const uint32_t base = 0;  // relocated when written
    std::vector<uint8_t> out;

    // Leaves, filled left to right as full as they go.
    Node up;  // last entry of each page, for the level above
    up.keyLen = keyLen_;
    up.attributes = 0;
    std::vector<std::pair<size_t, size_t>> ranges;
    {
        size_t start = 0, fresh = 0, prevTrail = 0;
        uint32_t maxRec = 0;
        for (size_t i = 0; i < count; ++i) {
            const char* k = keys.data() + i * len;
            size_t trail = 0;
            while (trail < len && k[len - 1 - trail] == fill_) ++trail;
            size_t dup = 0;
            if (i > start) {
                const char* prev = k - len;
                size_t limit = std::min(len - trail, len - prevTrail);
                while (dup < limit && prev[dup] == k[dup]) ++dup;
            }
            prevTrail = trail;
            size_t f = len - dup - trail;
            uint32_t m = std::max(maxRec, recnos[i]);
            size_t e = size_t(leafWidths(keyLen_, m).entryBytes);
            if (i > start && (i - start + 1) * e + fresh + f > kPageSize - kLeafHeader) {
                ranges.push_back({start, i});
                start = i;
                fresh = len - trail;
                maxRec = recnos[i];
            } else {
                fresh += f;
                maxRec = m;
            }
        }
        if (count > start || ranges.empty()) ranges.push_back({start, count});
    }
    const size_t leaves = ranges.size();
    out.resize(leaves * kPageSize);
    for (size_t j = 0; j < leaves; ++j) {
        Node n;
        n.keyLen = keyLen_;
        n.offset = base + uint32_t(j * kPageSize);
        n.attributes = uint16_t(attr::Leaf | (leaves == 1 ? attr::Root : 0));
        n.left = j == 0 ? kNone : n.offset - kPageSize;
        n.right = j + 1 == leaves ? kNone : n.offset + kPageSize;
        auto [a, b] = ranges[j];
        n.keys.assign(keys, a * len, (b - a) * len);
        n.recnos.assign(recnos.begin() + long(a), recnos.begin() + long(b));
        encodePage(n, fill_, out.data() + j * kPageSize);
        if (b > a) {
            up.insert(up.size(), n.key(n.size() - 1), n.recnos.back(), n.offset);
        }
    }
    uint32_t next = base + uint32_t(leaves * kPageSize);
    uint32_t rootOff = base;
    // Interior levels until one page holds them all.
    const size_t cap = interiorCapacity(keyLen_);
    while (leaves > 1 && up.size() > 0) {
        size_t pages = (up.size() + cap - 1) / cap;
        Node above;
        above.keyLen = keyLen_;
        for (size_t j = 0; j < pages; ++j) {
            Node n;
            n.keyLen = keyLen_;
            n.offset = next + uint32_t(j * kPageSize);
            n.attributes = pages == 1 ? attr::Root : 0;
            n.left = j == 0 ? kNone : n.offset - kPageSize;
            n.right = j + 1 == pages ? kNone : n.offset + kPageSize;
            size_t a = j * cap, b = std::min(up.size(), a + cap);
            n.keys.assign(up.keys, a * len, (b - a) * len);
            n.recnos.assign(up.recnos.begin() + long(a), up.recnos.begin() + long(b));
            n.children.assign(up.children.begin() + long(a), up.children.begin() + long(b));
            size_t at = out.size();
            out.resize(at + kPageSize);
            encodePage(n, fill_, out.data() + at);
            above.insert(above.size(), n.key(n.size() - 1), n.recnos.back(), n.offset);
        }
        rootOff = next;
        next += uint32_t(pages * kPageSize);
        if (pages == 1) break;
        up = std::move(above);
    }
    return Prepared{std::move(out), rootOff};
}

void Tree::write(Prepared& p) {
    freePages();
    const uint32_t base = file_.endOfFile();
    const size_t len = size_t(keyLen_);
    for (size_t off = 0; off < p.pages.size(); off += kPageSize) {
        uint8_t* page = p.pages.data() + off;
        for (int at : {4, 8})
            if (getLe32(page + at) != kNone) putLe32(page + at, getLe32(page + at) + base);
        if (getLe16(page) & attr::Leaf) continue;
        size_t n = getLe16(page + 2);
        for (size_t i = 0; i < n; ++i) {
            uint8_t* child = page + kNodeHeader + i * (len + 8) + len + 4;
            putBe32(child, getBe32(child) + base);
        }
    }
    file_.writeRaw(base, p.pages.data(), p.pages.size());
    setRoot(base + p.root);
}

void Tree::build(const std::string& keys, const std::vector<uint32_t>& recnos) {
    Prepared p = prepare(keys, recnos, keyLen_, fill_);
    write(p);
}

void Tree::collectPages(uint32_t page, std::vector<uint32_t>& out, int depth) {
    if (depth > kMaxDepth) throw Error(what_ + ": broken index (tree too deep)");
    Node n = file_.node(page, keyLen_, fill_, what_);
    out.push_back(page);
    if (!n.leaf())
        for (uint32_t c : n.children) collectPages(c, out, depth + 1);
}

void Tree::freePages() {
    std::vector<uint32_t> pages;
    collectPages(root(), pages, 0);
    for (uint32_t p : pages) file_.freePage(p);
}

std::vector<Entry> Tree::entries() {
    std::vector<Entry> out;
    std::optional<Entry> f = first();
    if (!f) return out;
    Node* n;
    size_t pos;
    descend(f->key, f->recno, n, pos);
    size_t guard = 0;
    for (;;) {
        for (size_t i = pos; i < n->size(); ++i) out.push_back(entryOf(*n, i));
        if (n->right == kNone) break;
        if (++guard > 4000000) throw Error(what_ + ": broken index (sibling loop)");
        n = &file_.node(n->right, keyLen_, fill_, what_);
        pos = 0;
    }
    return out;
}

}  // namespace tb::xbase::cdx
