#pragma once
// An in-memory registry with the behaviour of the real one where the program relies on it:
// case-insensitive names, subkeys enumerated in name order, values in creation order, handles
// that refuse writes when opened read-only, and keys that vanish under open handles. Names are
// counted UTF-16 as the real registry's: NULs and unpaired surrogates are ordinary code units,
// so "run" and "run<NUL>x" are two values. Link keys are followed inside a path and opened as
// themselves at its end, as the real registry does with a caller that asks not to follow. It loads
// and saves .reg text, can deny access to single keys, and counts calls for tests that check
// how much the program asks of the registry.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"
#include "platform/reg_file.h"
#include "platform/registry.h"

namespace tarnwick {

struct RegistryCallCounts {
  uint64_t opens = 0;
  uint64_t closes = 0;
  uint64_t enumKeys = 0;
  uint64_t enumValues = 0;
  uint64_t queries = 0;
  uint64_t deletes = 0;
  uint64_t sets = 0;
};

class MemoryRegistry final : public Registry {
 public:
  MemoryRegistry();
  ~MemoryRegistry() override;

  RegStatus openKey(RootKey root, std::u16string_view path, RegAccess access,
                    RegKey& out) override;
  RegStatus openSubKey(const RegKey& parent, std::u16string_view name, RegAccess access,
                       RegKey& out) override;
  RegStatus enumKey(const RegKey& key, uint32_t index, std::u16string& name) override;
  RegStatus subKeyCount(const RegKey& key, uint32_t& count) override;
  RegStatus enumValue(const RegKey& key, uint32_t index, RegValueEntry& out) override;
  RegStatus queryValue(const RegKey& key, std::u16string_view name, RegValue& out) override;
  RegStatus deleteValue(const RegKey& key, std::u16string_view name) override;
  RegStatus createKey(RootKey root, std::u16string_view path, RegKey& out) override;
  RegStatus setValue(const RegKey& key, std::u16string_view name, uint32_t type,
                     std::span<const uint8_t> data) override;
  RegStatus deleteKeyTree(RootKey root, std::u16string_view path) override;
  std::vector<RegPlace> rootPlaces(RootKey root) override;

  // Test helpers, UTF-8 paths below a root.
  void setString(RootKey root, std::string_view path, std::string_view name,
                 std::string_view text, uint32_t type = kRegSz);
  void setRaw(RootKey root, std::string_view path, std::string_view name, uint32_t type,
              std::vector<uint8_t> data);
  void addKey(RootKey root, std::string_view path);
  bool hasValue(RootKey root, std::string_view path, std::string_view name);
  // The same with exact UTF-16 names, for names UTF-8 cannot carry.
  void setRaw(const ValueIdentity& id, uint32_t type, std::vector<uint8_t> data);
  bool hasValue(const ValueIdentity& id);
  // A link key at root\path (its parent must exist) pointing at targetRoot\targetPath; it holds
  // the value "SymbolicLinkValue" of type REG_LINK and no subkeys of its own.
  void addLink(RootKey root, std::u16string_view path, RootKey targetRoot,
               std::u16string_view targetPath);
  // Opening the key (not its subkeys) with this access answers AccessDenied from now on.
  void denyAccess(RootKey root, std::string_view path, RegAccess access);
  // Makes `root` a view of targetRoot\targetPath (created if absent), as HKEY_CURRENT_USER is of
  // HKEY_USERS\<SID>: both names reach the same keys, and rootPlaces tells it.
  void aliasRoot(RootKey root, RootKey targetRoot, std::u16string_view targetPath);
  // One more place a root shows without the content being joined here (the user's classes that
  // Windows joins into HKEY_CLASSES_ROOT).
  void addRootPlace(RootKey root, RegPlace place);
  // A root the platform does not have (HKEY_DYN_DATA on NT): opening it fails.
  void setRootPresent(RootKey root, bool present);

  bool loadRegFile(std::string_view bytes, const CodePage& codePage, RegParseError* error);
  RegFile exportRoot(RootKey root, RegFileForm form) const;

  const RegistryCallCounts& counts() const { return counts_; }
  void resetCounts() { counts_ = {}; }
  uint64_t openHandles() const { return counts_.opens - counts_.closes; }

 protected:
  void closeKey(std::uintptr_t handle) noexcept override;

 private:
  struct Node;
  Node* rootNode(RootKey root) const;
  Node* top(RootKey root) const;
  Node* findPath(Node* from, std::u16string_view path) const;
  Node* follow(Node* node) const;
  Node* createPath(Node* from, std::u16string_view path);
  static Node* nodeOf(const RegKey& key);
  static bool writable(const RegKey& key);
  RegKey makeHandle(Node* node, RegAccess access);
  RegStatus grant(Node* node, RegAccess access, RegKey& out);

  std::vector<std::unique_ptr<Node>> roots_;
  std::vector<std::vector<RegPlace>> places_;  // per root, as rootPlaces tells them
  std::vector<std::unique_ptr<Node>> removed_;  // keeps removed keys alive for open handles
  RegistryCallCounts counts_;
};

}  // namespace tarnwick
