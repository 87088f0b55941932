/*
 * Keeps a tree of keys and typed values in one file and serves it by text path. RegStore turns the
 * file into four root trees and back; clsRegistryObject splits a path into a root and names and
 * builds a fresh RegStore for the call, so no tree outlives it. A change runs Load, then an edit
 * through Create or Delete, then Save, and Save may follow only a Load that returned true.
 * Enumeration reads copies taken by EnumStart instead.
 */
#include "services/registry.h"

#include <cerrno>
#include <cstring>

#include "platform/fileio/read.h"
#include "services/files.h"
#include "services/options.h"
#include "services/places.h"

namespace {

// The index here is the root number in the store file and in roots_, so another order would move
// existing keys to other roots.
const char* const kRootNames[4] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS"};

// The store file: "TWRG", version 1, then one record per key in preorder, each
// root's keys together: root, depth below the root (1 = a child of the root),
// name, number of values and the values (name, type, data). Texts and data are
// a 32-bit length followed by the bytes.
const char kMagic[4] = {'T', 'W', 'R', 'G'};
constexpr int32_t kVersion = 1;
constexpr size_t kHeaderSize = 8;

// Folds only A to Z, whatever the locale; the bytes of other letters must match exactly.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

void AddText(ByteBuf& buf, const uint8_t* p, size_t n)
{
    int32_t pos = ArraySize(buf);
    Buf_AddLong(buf, pos, static_cast<int32_t>(n));
    Buf_AddBytes(buf, pos, p, n);
}

// Writes a key before its subkeys, which lets Load rebuild the tree from the depths alone: A with
// its child B, then C, goes out with depths 1, 2, 1. The recursion goes no deeper than kMaxDepth,
// since Create and Load refuse longer paths.
void AddKey(ByteBuf& buf, int32_t root, int32_t depth, const RegKey& key)
{
    int32_t pos = ArraySize(buf);
    Buf_AddLong(buf, pos, root);
    Buf_AddLong(buf, pos, depth);
    AddText(buf, reinterpret_cast<const uint8_t*>(key.Name.data()), key.Name.size());
    // AddText appended with a position of its own, so pos has to be taken afresh from the end.
    pos = ArraySize(buf);
    Buf_AddLong(buf, pos, static_cast<int32_t>(key.Values.size()));
    for (const RegValue& v : key.Values) {
        AddText(buf, reinterpret_cast<const uint8_t*>(v.Name.data()), v.Name.size());
        pos = ArraySize(buf);
        Buf_AddLong(buf, pos, static_cast<int32_t>(v.Type));
        AddText(buf, v.Data.data(), v.Data.size());
    }
    for (const RegKey& sub : key.SubKeys)
        AddKey(buf, root, depth + 1, sub);
}

// On success p points into buf without a copy, so it must be used before buf changes; on failure p
// and n are not set.
bool ReadBytes(const ByteBuf& buf, int32_t& pos, const uint8_t*& p, size_t& n)
{
    int32_t len = Buf_ReadLongNext(buf, pos);
    if (!Buf_Fits(buf, pos, len))
        return false;
    p = buf.data() + pos;
    n = static_cast<size_t>(len);
    pos += len;
    return true;
}

bool ReadText(const ByteBuf& buf, int32_t& pos, std::string& s)
{
    const uint8_t* p;
    size_t n;
    if (!ReadBytes(buf, pos, p, n))
        return false;
    s.assign(reinterpret_cast<const char*>(p), n);
    return true;
}

// The two numberings differ: 3 is binary data in the store but a DWORD in the class, so a stored
// type has to pass through here before it is compared with RegValueType.
int32_t ToClassType(uint32_t regType)
{
    switch (regType) {
    case REG_SZ: return RegValueType::String;
    case REG_BINARY: return RegValueType::Binary;
    case REG_DWORD: return RegValueType::DWORD;
    case REG_EXPAND_SZ: return RegValueType::ExpandString;
    case REG_MULTI_SZ: return RegValueType::MultiString;
    default: return RegValueType::Unsupported;
    }
}

std::string ToText(const ByteBuf& b, size_t n) { return std::string(b.begin(), b.begin() + static_cast<ptrdiff_t>(n)); }

std::string CutAtNul(const std::string& s)
{
    size_t nul = s.find('\0');
    return nul == std::string::npos ? "" : s.substr(0, nul);
}

ByteBuf Bytes(const std::string& s) { return ByteBuf(s.begin(), s.end()); }

} // namespace

// The result points into SubKeys and goes stale once a key is added to or erased from that list.
RegKey* RegKey::FindKey(const std::string& name)
{
    for (RegKey& k : SubKeys)
        if (EqualNoCase(k.Name, name))
            return &k;
    return nullptr;
}

RegValue* RegKey::FindValue(const std::string& name)
{
    for (RegValue& v : Values)
        if (EqualNoCase(v.Name, name))
            return &v;
    return nullptr;
}

// A value that exists keeps the spelling of its name; only its type and data are replaced.
void RegKey::SetValue(const std::string& name, uint32_t type, ByteBuf data)
{
    RegValue* v = FindValue(name);
    if (!v)
        v = &Values.emplace_back(RegValue{name, type, {}});
    v->Type = type;
    v->Data = std::move(data);
}

std::string RegStore::DefaultPath()
{
    std::string dir = AppConfigDir();
    return dir.empty() ? "" : dir + "/registry";
}

// After false the roots may hold the keys read before the bad record while loaded_ is empty, so a
// Save could write that partial tree over the file. Callers therefore stop when this fails.
bool RegStore::Load()
{
    for (RegKey& r : roots_)
        r = RegKey{};
    loaded_.clear();
    if (path_.empty())
        return false;
    // Only a missing file is an empty store: one that is there but cannot be read is never replaced.
    ByteBuf buf;
    const int err = FileIO_Read(path_, buf);
    if (err == ENOENT || err == ENOTDIR)
        return true;
    if (err != 0 || buf.size() < kHeaderSize || std::memcmp(buf.data(), kMagic, 4) != 0 ||
        Buf_ReadLong(buf, 4) != kVersion)
        return false;

    int32_t pos = kHeaderSize;
    int curRoot = -1;
    std::vector<RegKey*> stack;  // the root and the keys above the next record
    while (pos < ArraySize(buf)) {
        int32_t root = Buf_ReadLongNext(buf, pos);
        int32_t depth = Buf_ReadLongNext(buf, pos);
        if (root < 0 || root > 3)
            return false;
        if (root != curRoot) {
            curRoot = root;
            stack.assign(1, &roots_[root]);
        }
        // The stack holds the root and the path to the last key, so a record can go only one level
        // deeper. With the root and A on it (size 2), depth 1 is a sibling of A, depth 2 its
        // child, and depth 3 is refused.
        if (depth < 1 || static_cast<size_t>(depth) > stack.size() || static_cast<size_t>(depth) > kMaxDepth)
            return false;
        // The stack is cut before the key is added because emplace_back can move the new key's
        // siblings, and pointers to them must be gone by then. The ancestors that stay lie in
        // lists that do not grow meanwhile.
        stack.resize(static_cast<size_t>(depth));
        RegKey& key = stack.back()->SubKeys.emplace_back();
        stack.push_back(&key);
        if (!ReadText(buf, pos, key.Name))
            return false;
        int32_t count = Buf_ReadLongNext(buf, pos);
        for (int32_t i = 0; i < count; ++i) {
            RegValue v;
            const uint8_t* p;
            size_t n;
            if (!ReadText(buf, pos, v.Name) || !Buf_Fits(buf, pos, 4))
                return false;
            v.Type = static_cast<uint32_t>(Buf_ReadLongNext(buf, pos));
            if (!ReadBytes(buf, pos, p, n))
                return false;
            v.Data.assign(p, p + n);
            key.Values.push_back(std::move(v));
        }
        // A key without values has no length check after its count, so the position is tested
        // here.
        if (pos > ArraySize(buf))
            return false;
    }
    loaded_ = std::move(buf);
    return true;
}

// Serialises the whole tree and compares it byte for byte with what was loaded. A store emptied of
// its last key comes to the 8 header bytes, which differ from the loaded file and are written;
// where there was no file, none is made.
bool RegStore::Save()
{
    ByteBuf out(kMagic, kMagic + 4);
    int32_t pos = 4;
    Buf_AddLong(out, pos, kVersion);
    for (int32_t r = 0; r < 4; ++r)
        for (const RegKey& k : roots_[r].SubKeys)
            AddKey(out, r, 1, k);
    // Unchanged, or still empty where there was no file.
    if (out == loaded_ || (loaded_.empty() && out.size() == kHeaderSize))
        return true;
    const std::string folder = GetPath(path_);
    if ((!folder.empty() && !MakeDir(folder)) || !File_SaveBuf(path_, out))
        return false;
    loaded_ = std::move(out);
    return true;
}

RegKey* RegStore::Find(int root, const std::vector<std::string>& names)
{
    if (names.empty() || names.size() > kMaxDepth)
        return nullptr;
    RegKey* k = &roots_[root];
    for (const std::string& n : names)
        if (!(k = k->FindKey(n)))
            return nullptr;
    return k;
}

// Adds whichever levels are missing and returns the last one. root is used as an index unchecked,
// here as in Find and Delete, so callers rule out -1 first.
RegKey* RegStore::Create(int root, const std::vector<std::string>& names)
{
    if (names.empty() || names.size() > kMaxDepth)
        return nullptr;
    RegKey* k = &roots_[root];
    for (const std::string& n : names) {
        RegKey* sub = k->FindKey(n);
        k = sub ? sub : &k->SubKeys.emplace_back(RegKey{n, {}, {}});
    }
    return k;
}

bool RegStore::Delete(int root, const std::vector<std::string>& names)
{
    RegKey* key = Find(root, names);
    if (!key || !key->SubKeys.empty())
        return false;
    // The key was found, so the path above it exists and parent is not null. The key's distance
    // from the start of the parent's list is the index to erase.
    RegKey* parent = names.size() == 1 ? &roots_[root] : Find(root, {names.begin(), names.end() - 1});
    parent->SubKeys.erase(parent->SubKeys.begin() + (key - parent->SubKeys.data()));
    return true;
}

// The root name must match in case, unlike the names below it, which the store compares without
// case. HKEY_CURRENT_USER\A\\B gives root 1 and the names A and B.
clsRegistryObject::KeyPath clsRegistryObject::ParsePath(const std::string& key)
{
    KeyPath p;
    for (int r = 0; r < 4; ++r)
        if (key.starts_with(kRootNames[r]))
            p.root = r;
    size_t slash = key.find('\\');
    // Empty levels (a trailing "\" among them) name no key of their own.
    for (size_t start = slash; p.root >= 0 && start != std::string::npos;) {
        size_t next = key.find('\\', start + 1);
        std::string name = key.substr(start + 1, next == std::string::npos ? std::string::npos : next - start - 1);
        if (!name.empty())
            p.names.push_back(std::move(name));
        start = next;
    }
    if (p.names.empty())
        p.root = -1;
    return p;
}

int32_t clsRegistryObject::ParseLong(const std::string& text)
{
    const std::string t = TrimSpaces(text);
    if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
        return t.size() > 2 ? Ini_HexToLong(t.substr(2)) : 0;
    return Ini_ReadLong(t);
}

// An empty result stands alike for a bad path, an unreadable store, a missing value and too little
// data. type is set only when bytes are returned, so callers preset it.
ByteBuf clsRegistryObject::Read_Buf(const std::string& key, const std::string& name, int32_t& type)
{
    KeyPath p = ParsePath(key);
    RegStore store(storePath_);
    if (p.root < 0 || !store.Load())
        return {};
    RegKey* k = store.Find(p.root, p.names);
    RegValue* v = k ? k->FindValue(name) : nullptr;
    if (!v)
        return {};
    // A named value comes back when it has 2 bytes or more; the default value from 1 byte
    // on, with a zero byte after its data.
    const size_t size = v->Data.size();
    if (size < (name.empty() ? 1u : 2u))
        return {};
    type = ToClassType(v->Type);
    ByteBuf out = v->Data;
    if (name.empty())
        out.push_back(0);
    return out;
}

std::string clsRegistryObject::Read(const std::string& key, const std::string& name)
{
    int32_t type = RegValueType::Unsupported;
    ByteBuf b = Read_Buf(key, name, type);
    if (b.empty())
        return "";
    if (type == RegValueType::DWORD)
        return std::to_string(Buf_ReadLong(b, 0));
    if (type == RegValueType::Binary)
        return ToText(b, b.size());
    // Other types are read as text up to the first zero byte, and without one the result is empty.
    // The default value has one in any case, since Read_Buf appends it.
    return CutAtNul(ToText(b, b.size()));
}

std::string clsRegistryObject::Read_DWORD(const std::string& key, const std::string& name)
{
    int32_t type = RegValueType::Unsupported;
    ByteBuf b = Read_Buf(key, name, type);
    return !b.empty() && type == RegValueType::DWORD ? std::to_string(Buf_ReadLong(b, 0)) : "";
}

// The value is converted before the store is opened, so an unknown type returns without touching
// the file.
void clsRegistryObject::WriteValue(const std::string& key, const std::string& name, const std::string& value,
                                   int32_t type)
{
    uint32_t regType;
    ByteBuf data;
    switch (type) {
    case RegValueType::String:
    case RegValueType::ExpandString:
        regType = type == RegValueType::String ? REG_SZ : REG_EXPAND_SZ;
        data = Bytes(value);
        data.push_back(0);
        break;
    case RegValueType::Binary:
        regType = REG_BINARY;
        data = Bytes(value);
        break;
    case RegValueType::DWORD: {
        regType = REG_DWORD;
        int32_t pos = 0;
        Buf_AddLong(data, pos, ParseLong(value));
        break;
    }
    case RegValueType::MultiString: {
        regType = REG_MULTI_SZ;
        std::string joined;
        // Each line gets a zero byte and the list one more at its end: the lines a and b become a
        // 0 b 0 0. After the last line break crlf is npos, and the huge count makes substr take
        // the rest.
        for (size_t start = 0;;) {
            size_t crlf = value.find("\r\n", start);
            joined += value.substr(start, crlf - start);
            joined += '\0';
            if (crlf == std::string::npos)
                break;
            start = crlf + 2;
        }
        data = Bytes(joined);
        data.push_back(0);
        break;
    }
    default: return;
    }
    KeyPath p = ParsePath(key);
    RegStore store(storePath_);
    if (p.root < 0 || !store.Load())
        return;
    if (RegKey* k = store.Create(p.root, p.names)) {
        k->SetValue(name, regType, std::move(data));
        store.Save();
    }
}

void clsRegistryObject::CreateKey(const std::string& key)
{
    KeyPath p = ParsePath(key);
    RegStore store(storePath_);
    if (p.root >= 0 && store.Load() && store.Create(p.root, p.names))
        store.Save();
}

void clsRegistryObject::DeleteKey(const std::string& key)
{
    KeyPath p = ParsePath(key);
    RegStore store(storePath_);
    if (p.root >= 0 && store.Load() && store.Delete(p.root, p.names))
        store.Save();
}

void clsRegistryObject::DeleteValue(const std::string& key, const std::string& name)
{
    KeyPath p = ParsePath(key);
    RegStore store(storePath_);
    if (p.root < 0 || !store.Load())
        return;
    // The key is opened with Create, so a missing path is added and saved even though it has no
    // value to erase.
    if (RegKey* k = store.Create(p.root, p.names)) {
        if (RegValue* v = k->FindValue(name))
            k->Values.erase(k->Values.begin() + (v - k->Values.data()));
        store.Save();
    }
}

// A path without a recognised root returns before EnumEnd and leaves the previous lists in place,
// whereas a missing key leaves them empty. Later changes to the store do not show until the next
// call.
void clsRegistryObject::EnumStart(const std::string& key)
{
    KeyPath p = ParsePath(key);
    if (p.root < 0)
        return;
    EnumEnd();
    RegStore store(storePath_);
    RegKey* k = store.Load() ? store.Find(p.root, p.names) : nullptr;
    if (!k)
        return;
    for (const RegKey& sub : k->SubKeys)
        enumKeys_.push_back(sub.Name);
    enumValues_ = k->Values;
}

void clsRegistryObject::EnumEnd()
{
    enumKeys_.clear();
    enumValues_.clear();
}

std::string clsRegistryObject::Enum_GetKey(int32_t i)
{
    return i >= 0 && static_cast<size_t>(i) < enumKeys_.size() ? enumKeys_[static_cast<size_t>(i)] : "";
}

// The outputs are reset first, so an index out of range gives empty texts and Unsupported. Data
// shorter than 2 bytes still gives the name and type, with an empty value.
void clsRegistryObject::Enum_GetValue(int32_t i, std::string& name, std::string& value, int32_t& type)
{
    name.clear();
    value.clear();
    type = RegValueType::Unsupported;
    if (i < 0 || static_cast<size_t>(i) >= enumValues_.size())
        return;
    const RegValue& v = enumValues_[static_cast<size_t>(i)];
    name = v.Name;
    type = ToClassType(v.Type);
    if (v.Data.size() < 2)
        return;
    // A string is stored with a closing zero, which is left off here: the bytes a, b, 0 come back
    // as ab.
    value = type == RegValueType::DWORD ? std::to_string(Buf_ReadLong(v.Data, 0)) : ToText(v.Data, v.Data.size() - 1);
}

int32_t clsRegistryObject::Enum_GetCountKey() { return static_cast<int32_t>(enumKeys_.size()); }

int32_t clsRegistryObject::Enum_GetCountValue() { return static_cast<int32_t>(enumValues_.size()); }
