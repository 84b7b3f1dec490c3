/*
 * Turns a tree of nodes into the bytes of a resource section and wraps sections into a PE image
 * held in memory. A test nests Dir and Leaf calls, BuildResources lays the tree out for a given
 * address, and BuildImage places the result in a file with headers; ResourceImage does both in one
 * call. Nothing is sorted or checked, so malformed input comes out as given. Numbers are copied in
 * the host's byte order, which must be little-endian to match the format.
 */
#pragma once
// Builds small PE images for tests: a resource tree written exactly in the order given (so a
// test can make an unsorted or looping directory) and an image with any sections.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/PEFormat.h"

namespace pebuild {

using Bytes = std::vector<uint8_t>;

// Two flags decide what is written: named selects name or id, and leaf selects data or kids. The
// fields not selected are ignored.
struct Node {
    bool named = false;
    uint32_t id = 0; // the raw Name field for a numbered entry
    std::u16string name;
    std::vector<Node> kids; // a directory when not a leaf
    bool leaf = false;
    Bytes data;
};

inline Node Dir(uint32_t id, std::vector<Node> kids) {
    return Node{false, id, {}, std::move(kids), false, {}};
}
inline Node Dir(std::u16string name, std::vector<Node> kids) {
    return Node{true, 0, std::move(name), std::move(kids), false, {}};
}
// The id of a leaf is its language, as the lowest level of a resource tree is reached by type,
// then name, then language.
inline Node Leaf(uint32_t lang, Bytes data) {
    return Node{false, lang, {}, {}, true, std::move(data)};
}
inline Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}
// A string-table block: 16 slots, each length-counted UTF-16 (slots past the list are empty).
inline Bytes StringBlock(const std::vector<std::u16string>& slots) {
    // "De" becomes 02 00 44 00 65 00 and an empty slot 00 00. Texts past the sixteenth are
    // dropped.
    Bytes b;
    for (size_t i = 0; i < 16; ++i) {
        std::u16string s = i < slots.size() ? slots[i] : u"";
        b.push_back(uint8_t(s.size()));
        b.push_back(uint8_t(s.size() >> 8));
        for (char16_t c : s) {
            b.push_back(uint8_t(c));
            b.push_back(uint8_t(c >> 8));
        }
    }
    return b;
}

// There is no range check: the buffer must already reach at + 4. Copying the bytes allows any
// alignment.
inline void Put32(Bytes& b, size_t at, uint32_t v) {
    std::memcpy(b.data() + at, &v, 4);
}
inline void Put16(Bytes& b, size_t at, uint16_t v) {
    std::memcpy(b.data() + at, &v, 2);
}
inline uint32_t Get32(const Bytes& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
inline uint16_t Get16(const Bytes& b, size_t at) {
    uint16_t v;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}

// The bytes of a resource section at SectionRva: directories (breadth first), names, data
// entries, then data. Entries are written in the order of Kids.
inline Bytes BuildResources(const Node& root, uint32_t sectionRva) {
    struct Pending {
        const Node* node;
        size_t at;
    };
    std::vector<const Node*> dirs, leaves, named;
    // The queue grows while it is walked, so it is indexed; an iterator would be invalidated by
    // push_back. The lists hold pointers into the tree, which therefore must not change until the
    // function ends.
    std::vector<const Node*> queue{&root};
    for (size_t i = 0; i < queue.size(); ++i) {
        const Node* n = queue[i];
        dirs.push_back(n);
        for (const auto& k : n->kids) {
            if (k.named)
                named.push_back(&k);
            if (k.leaf)
                leaves.push_back(&k);
            else
                queue.push_back(&k);
        }
    }
    std::vector<size_t> dirAt(dirs.size());
    size_t at = 0;
    for (size_t i = 0; i < dirs.size(); ++i) {
        dirAt[i] = at;
        // A header of 16 bytes and 8 for each entry: after a root with one child the next
        // directory starts at 24.
        at += 16 + 8 * dirs[i]->kids.size();
    }
    std::vector<size_t> nameAt(named.size());
    for (size_t i = 0; i < named.size(); ++i) {
        nameAt[i] = at;
        // A length word and two bytes for each unit, with no terminator, so "AB" takes 6 bytes.
        at += 2 + 2 * named[i]->name.size();
    }
    // Names can end on an odd word, so the data entries are moved up to a multiple of four: 30
    // becomes 32.
    at = (at + 3) & ~size_t(3);
    std::vector<size_t> entryAt(leaves.size()), dataAt(leaves.size());
    for (size_t i = 0; i < leaves.size(); ++i) {
        entryAt[i] = at;
        at += 16;
    }
    for (size_t i = 0; i < leaves.size(); ++i) {
        dataAt[i] = at;
        at += (leaves[i]->data.size() + 3) & ~size_t(3);
    }
    Bytes out(at, 0);
    // Nodes are found by address, since two nodes may have equal contents. The kids looked up were
    // collected from the same tree, so the final 0 is not reached for them.
    auto indexOf = [](const std::vector<const Node*>& v, const Node* n) {
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i] == n)
                return i;
        return size_t(0);
    };
    for (size_t d = 0; d < dirs.size(); ++d) {
        const Node* n = dirs[d];
        uint16_t namedCount = 0;
        for (const auto& k : n->kids)
            namedCount += k.named;
        // The counts come from the flags and not from the positions, so a named entry placed after
        // numbered ones is still counted but stays where the test put it.
        Put16(out, dirAt[d] + 12, namedCount);
        Put16(out, dirAt[d] + 14, uint16_t(n->kids.size() - namedCount));
        for (size_t k = 0; k < n->kids.size(); ++k) {
            const Node* kid = &n->kids[k];
            size_t e = dirAt[d] + 16 + 8 * k;
            // The high bit marks the offset of a name: a name at 0x48 gives 0x80000048. A numbered
            // id is written untouched, so a test can set that bit itself.
            Put32(out, e,
                  kid->named ? 0x80000000u | uint32_t(nameAt[indexOf(named, kid)]) : kid->id);
            // The same bit in the second field marks a subdirectory, while a leaf points to its
            // data entry without it. Both offsets count from the start of the section.
            if (kid->leaf)
                Put32(out, e + 4, uint32_t(entryAt[indexOf(leaves, kid)]));
            else
                Put32(out, e + 4, 0x80000000u | uint32_t(dirAt[indexOf(dirs, kid)]));
        }
    }
    for (size_t i = 0; i < named.size(); ++i) {
        Put16(out, nameAt[i], uint16_t(named[i]->name.size()));
        std::memcpy(out.data() + nameAt[i] + 2, named[i]->name.data(), 2 * named[i]->name.size());
    }
    for (size_t i = 0; i < leaves.size(); ++i) {
        // Unlike the offsets above, this is an address in the loaded image: data at 0x60 of a
        // section at 0x1000 gives 0x1060. The size that follows leaves out the padding.
        Put32(out, entryAt[i], sectionRva + uint32_t(dataAt[i]));
        Put32(out, entryAt[i] + 4, uint32_t(leaves[i]->data.size()));
        if (!leaves[i]->data.empty())
            std::memcpy(out.data() + dataAt[i], leaves[i]->data.data(), leaves[i]->data.size());
    }
    return out;
}

struct Section {
    std::string name;
    uint32_t rva;
    Bytes raw;
    // When set, it decides the section's size in place of raw, so raw should be left empty. The
    // image buffer starts as zeros, so nothing has to be copied.
    uint64_t zeroRaw = 0; // raw bytes of zeros instead of Raw (large padding sections)
};

// A PE32 or PE32+ image with the sections given (file alignment 0x200). The resource data
// directory names the section called ".rsrc", if any.
inline Bytes BuildImage(bool is64, const std::vector<Section>& sections) {
    const uint32_t ntAt = 0x80;
    // The two sizes include 16 data directories of 8 bytes: 112 + 128 and 96 + 128.
    const uint32_t optSize = is64 ? 240 : 224;
    const uint32_t tableAt = ntAt + 24 + optSize;
    // One section in a 64-bit image ends the table at 432, which is rounded up to 512, where the
    // first section's bytes begin.
    uint32_t headers = (tableAt + 40 * uint32_t(sections.size()) + 0x1FF) & ~0x1FFu;
    uint64_t size = headers;
    std::vector<uint64_t> rawAt;
    uint32_t imageEnd = 0x1000;
    for (const auto& s : sections) {
        rawAt.push_back(size);
        uint64_t raw = s.zeroRaw ? s.zeroRaw : s.raw.size();
        size += (raw + 0x1FF) & ~uint64_t(0x1FF);
        // The maximum is taken so that sections may be listed in any address order. One of 0x234
        // bytes at 0x1000 ends at 0x2000.
        imageEnd = std::max<uint32_t>(imageEnd, s.rva + ((uint32_t(raw) + 0xFFF) & ~0xFFFu));
    }
    Bytes out(size_t(size), 0);
    Put16(out, 0, 0x5A4D);
    Put32(out, 0x3C, ntAt);
    Put32(out, ntAt, 0x00004550);
    Put16(out, ntAt + 4, is64 ? 0x8664 : 0x014C);
    Put16(out, ntAt + 6, uint16_t(sections.size()));
    Put16(out, ntAt + 20, uint16_t(optSize));
    Put16(out, ntAt + 22, 0x2102);
    size_t opt = ntAt + 24;
    Put16(out, opt, is64 ? 0x20B : 0x10B);
    Put32(out, opt + 32, 0x1000);   // SectionAlignment
    Put32(out, opt + 36, 0x200);    // FileAlignment
    Put16(out, opt + 48, 4);        // subsystem version
    Put32(out, opt + 56, imageEnd); // SizeOfImage
    Put32(out, opt + 60, headers);  // SizeOfHeaders
    Put16(out, opt + 68, 2);        // Subsystem
    size_t rvaCountAt = opt + (is64 ? 108 : 92);
    Put32(out, rvaCountAt, 16);
    for (size_t i = 0; i < sections.size(); ++i) {
        const auto& s = sections[i];
        size_t h = tableAt + 40 * i;
        // At most eight bytes fit; a shorter name is followed by the zeros already in the buffer.
        std::memcpy(out.data() + h, s.name.data(), std::min<size_t>(8, s.name.size()));
        uint64_t raw = s.zeroRaw ? s.zeroRaw : s.raw.size();
        // The exact length goes in as the virtual size, while the size in the file is rounded up
        // to 0x200.
        Put32(out, h + 8, uint32_t(raw));
        Put32(out, h + 12, s.rva);
        Put32(out, h + 16, uint32_t((raw + 0x1FF) & ~uint64_t(0x1FF)));
        Put32(out, h + 20, uint32_t(rawAt[i]));
        Put32(out, h + 36, 0x40000040);
        if (!s.raw.empty())
            std::memcpy(out.data() + rawAt[i], s.raw.data(), s.raw.size());
        if (s.name == ".rsrc") {
            // Entry 2 of the data directories is the resource one. The directories start 4 bytes
            // after the count, so in a 64-bit image it lies at 108 + 4 + 16 = 128 of the optional
            // header.
            Put32(out, rvaCountAt + 4 + 8 * 2, s.rva);
            Put32(out, rvaCountAt + 8 + 8 * 2, uint32_t(raw));
        }
    }
    return out;
}

// An image whose only section is ".rsrc" at 0x1000 holding Root.
inline Bytes ResourceImage(const Node& root, bool is64 = true) {
    // Both uses of 0x1000 must agree, because the data entries hold addresses computed from it.
    return BuildImage(is64, {Section{".rsrc", 0x1000, BuildResources(root, 0x1000)}});
}

} // namespace pebuild
