// A registry of our own: a tree of keys and typed values kept in one file, and
// clsRegistryObject, which names keys by one text path beginning with a root name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/buffers.h"

// Value types as the store keeps them (the registry's numbers).
enum RegType : uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_DWORD_BIG_ENDIAN = 5,
    REG_LINK = 6,
    REG_MULTI_SZ = 7,
};

// The class's value types; every other registry type is Unsupported.
namespace RegValueType {
constexpr int32_t Unsupported = -1;
constexpr int32_t String = 1;
constexpr int32_t Binary = 2;
constexpr int32_t DWORD = 3;
constexpr int32_t ExpandString = 4;
constexpr int32_t MultiString = 5;
} // namespace RegValueType

struct RegValue {
    std::string Name;  // empty: the key's default value
    uint32_t Type = REG_NONE;
    ByteBuf Data;
};

// Names of keys and values compare without regard to case.
struct RegKey {
    std::string Name;
    std::vector<RegValue> Values;
    std::vector<RegKey> SubKeys;

    RegKey* FindKey(const std::string& name);
    RegValue* FindValue(const std::string& name);
    void SetValue(const std::string& name, uint32_t type, ByteBuf data);
};

// The store file: loaded whole, written back atomically and only when it changed.
class RegStore {
public:
    static constexpr size_t kMaxDepth = 512;  // key levels below a root, as in the registry

    // $XDG_CONFIG_HOME/tarnwick/registry
    static std::string DefaultPath();

    explicit RegStore(std::string path) : path_(std::move(path)) {}

    // False when the file is there but cannot be read as a store; a missing file is an empty store.
    bool Load();
    // Writes the store when it differs from what was loaded; false when that failed.
    bool Save();

    // Root 0 to 3: HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS.
    // The key at the path of names below a root; nullptr when one is missing (Find) or
    // when the path is empty or too deep (both).
    RegKey* Find(int root, const std::vector<std::string>& names);
    RegKey* Create(int root, const std::vector<std::string>& names);
    // Deletes the key when it has no subkeys; false when it is missing or has some.
    bool Delete(int root, const std::vector<std::string>& names);

private:
    std::string path_;
    ByteBuf loaded_;
    RegKey roots_[4];
};

class clsRegistryObject {
public:
    clsRegistryObject() : clsRegistryObject(RegStore::DefaultPath()) {}
    explicit clsRegistryObject(std::string storePath) : storePath_(std::move(storePath)) {}

    std::string Read(const std::string& key, const std::string& name);
    std::string Read_DWORD(const std::string& key, const std::string& name);
    ByteBuf Read_Buf(const std::string& key, const std::string& name, int32_t& type);
    void WriteValue(const std::string& key, const std::string& name, const std::string& value, int32_t type);
    void CreateKey(const std::string& key);
    void DeleteKey(const std::string& key);
    void DeleteValue(const std::string& key, const std::string& name);

    void EnumStart(const std::string& key);
    void EnumEnd();
    std::string Enum_GetKey(int32_t i);
    void Enum_GetValue(int32_t i, std::string& name, std::string& value, int32_t& type);
    int32_t Enum_GetCountKey();
    int32_t Enum_GetCountValue();

private:
    struct KeyPath {
        int root = -1;
        std::vector<std::string> names;
    };
    // Root and names below it; root -1 when the path has no recognised root or nothing after it.
    static KeyPath ParsePath(const std::string& key);
    static int32_t ParseLong(const std::string& text);

    std::string storePath_;
    // The enumerated key as it was at EnumStart.
    std::vector<std::string> enumKeys_;
    std::vector<RegValue> enumValues_;
};
