/*
 * Keeps one tree of Node per entry of kRootKeyTable, with children sorted by upper-cased name so
 * lookups use binary search and enumeration comes out in name order. A handle is a node's address
 * with bit 0 marking write access. A deleted subtree is flagged and moved into removed_, so
 * handles still pointing into it stay valid and answer NotFound. findPath and createPath walk
 * backslash-separated components and follow link keys met on the way. rootNode applies presence
 * and aliasing for callers of the Registry interface, while top skips the presence check so the
 * test helpers can fill absent roots.
 */
#include "platform/memory/memory_registry.h"

#include <algorithm>
#include <cassert>

#include "platform/text.h"

namespace tarnwick {

struct MemoryRegistry::Node {
  std::u16string name;
  std::u16string folded;  // upper-cased name: the registry compares names without case
  Node* parent = nullptr;
  bool removed = false;
  bool present = true;
  bool denyRead = false;
  bool denyWrite = false;
  bool link = false;
  RootKey linkRoot = 0;
  std::u16string linkPath;
  Node* aliasOf = nullptr;  // a root that is a view of this key
  std::vector<std::unique_ptr<Node>> children;  // ordered by `folded`
  std::vector<RegValueEntry> values;             // in creation order
  // Parallel to `values`: entry i is values[i]'s folded name, and setValue and deleteValue change
  // both together.
  std::vector<std::u16string> foldedValueNames;
};

namespace {

std::u16string fold(std::u16string_view s) {
  std::u16string out(s);
  // Each code unit is upper-cased on its own, so NULs and unpaired surrogates pass through as
  // ordinary units.
  for (auto& c : out) c = static_cast<char16_t>(simpleUpper(c));
  return out;
}

// Calls `f` for each component of a backslash-separated path and stops at the first false. "a\\b"
// gives "a" then "b"; a leading, trailing or doubled backslash makes an empty component and fails.
template <typename F>
bool forEachComponent(std::u16string_view path, F&& f) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(u'\\', start);
    if (end == std::u16string_view::npos) end = path.size();
    if (end == start) return false;  // empty component
    if (!f(path.substr(start, end - start))) return false;
    start = end + 1;
    // The last component ends at the path's end; without this break `start` would pass size and
    // the loop condition alone would not stop it cleanly.
    if (end == path.size()) break;
  }
  return true;
}

}  // namespace

// rootNode and top index roots_ by handle minus kHkeyClassesRoot, so this relies on kRootKeyTable
// listing roots in consecutive handle order.
MemoryRegistry::MemoryRegistry() {
  for (const auto& entry : kRootKeyTable) {
    auto node = std::make_unique<Node>();
    node->name = utf8ToUtf16(entry.name);
    node->folded = node->name;
    // HKEY_DYN_DATA starts absent, so opening it fails until setRootPresent says otherwise.
    node->present = entry.handle != kHkeyDynData;
    roots_.push_back(std::move(node));
  }
  places_.resize(roots_.size());
}

MemoryRegistry::~MemoryRegistry() = default;

MemoryRegistry::Node* MemoryRegistry::rootNode(RootKey root) const {
  // Handles outside the table's range give nullptr, which callers answer with NotFound.
  if (root < kHkeyClassesRoot || root > kHkeyDynData) return nullptr;
  Node* n = roots_[root - kHkeyClassesRoot].get();
  if (!n->present) return nullptr;
  return n->aliasOf != nullptr ? n->aliasOf : n;
}

// The keys of a root whether or not the platform has it (the helpers below fill absent roots too).
MemoryRegistry::Node* MemoryRegistry::top(RootKey root) const {
  // No range or presence check: callers must pass a valid root.
  Node* n = roots_[root - kHkeyClassesRoot].get();
  return n->aliasOf != nullptr ? n->aliasOf : n;
}

void MemoryRegistry::aliasRoot(RootKey root, RootKey targetRoot, std::u16string_view targetPath) {
  // The target key is created if absent, and the root then forwards to its node.
  Node* target = createPath(top(targetRoot), targetPath);
  roots_[root - kHkeyClassesRoot]->aliasOf = target;
  addRootPlace(root, RegPlace{targetRoot, std::u16string(targetPath)});
}

void MemoryRegistry::addRootPlace(RootKey root, RegPlace place) {
  places_[root - kHkeyClassesRoot].push_back(std::move(place));
}

std::vector<RegPlace> MemoryRegistry::rootPlaces(RootKey root) {
  if (root < kHkeyClassesRoot || root > kHkeyDynData) return {};
  return places_[root - kHkeyClassesRoot];
}

// The key a link leads to; a chain of links is followed a bounded number of times, as the real
// registry gives up on a link that leads back to itself.
MemoryRegistry::Node* MemoryRegistry::follow(Node* node) const {
  // Each hop resolves the link's root and path afresh; a target that is absent or on an absent
  // root gives nullptr, and the 16th hop gives up.
  for (int hops = 0; node != nullptr && node->link; ++hops) {
    if (hops == 16) return nullptr;
    Node* r = rootNode(node->linkRoot);
    node = r == nullptr ? nullptr : findPath(r, node->linkPath);
  }
  return node;
}

// Links inside the path are followed; a link at its end is the link key itself.
MemoryRegistry::Node* MemoryRegistry::findPath(Node* from, std::u16string_view path) const {
  if (path.empty()) return from;
  Node* cur = from;
  const bool ok = forEachComponent(path, [&](std::u16string_view part) {
    // Links are followed only before stepping into a child, which is why a link at the path's end
    // comes back as the link key itself.
    if (cur->link) cur = follow(cur);
    if (cur == nullptr) return false;
    const std::u16string f = fold(part);
    auto it = std::lower_bound(cur->children.begin(), cur->children.end(), f,
                               [](const auto& n, const std::u16string& v) { return n->folded < v; });
    // `children` stays sorted by `folded`, so lower_bound finds the only possible match.
    if (it == cur->children.end() || (*it)->folded != f) return false;
    cur = it->get();
    return true;
  });
  return ok ? cur : nullptr;
}

MemoryRegistry::Node* MemoryRegistry::createPath(Node* from, std::u16string_view path) {
  if (path.empty()) return from;
  Node* cur = from;
  const bool ok = forEachComponent(path, [&](std::u16string_view part) {
    if (cur->link) cur = follow(cur);
    if (cur == nullptr) return false;
    std::u16string f = fold(part);
    auto it = std::lower_bound(cur->children.begin(), cur->children.end(), f,
                               [](const auto& n, const std::u16string& v) { return n->folded < v; });
    // Inserting at the lower_bound position keeps `children` sorted.
    if (it == cur->children.end() || (*it)->folded != f) {
      auto node = std::make_unique<Node>();
      node->name = std::u16string(part);
      node->folded = std::move(f);
      // deleteKeyTree needs `parent` to unhook the subtree.
      node->parent = cur;
      it = cur->children.insert(it, std::move(node));
    }
    cur = it->get();
    return true;
  });
  return ok ? cur : nullptr;
}

// A handle is the node's address with the low bit set for write access.
MemoryRegistry::Node* MemoryRegistry::nodeOf(const RegKey& key) {
  // Node alignment keeps bit 0 free for the access flag; an empty handle of 0 gives nullptr.
  return reinterpret_cast<Node*>(key.get() & ~std::uintptr_t{1});
}
bool MemoryRegistry::writable(const RegKey& key) { return (key.get() & 1) != 0; }

RegKey MemoryRegistry::makeHandle(Node* node, RegAccess access) {
  ++counts_.opens;
  // closeKey counts closes, so openHandles is the difference of the two counts.
  return RegKey(this, reinterpret_cast<std::uintptr_t>(node) | (access == RegAccess::Write ? 1 : 0));
}

// Nothing is freed here: nodes belong to their parent or to removed_.
void MemoryRegistry::closeKey(std::uintptr_t) noexcept { ++counts_.closes; }

RegStatus MemoryRegistry::grant(Node* node, RegAccess access, RegKey& out) {
  // Deny flags are checked only on the final key, not on its ancestors.
  if (node == nullptr) return RegStatus::NotFound;
  if ((access == RegAccess::Read && node->denyRead) ||
      (access == RegAccess::Write && node->denyWrite)) {
    return RegStatus::AccessDenied;
  }
  out = makeHandle(node, access);
  return RegStatus::Ok;
}

RegStatus MemoryRegistry::openKey(RootKey root, std::u16string_view path, RegAccess access,
                                  RegKey& out) {
  // `out` is cleared first so every failure leaves an empty handle.
  out.reset();
  Node* r = rootNode(root);
  return grant(r == nullptr ? nullptr : findPath(r, path), access, out);
}

RegStatus MemoryRegistry::openSubKey(const RegKey& parent, std::u16string_view name,
                                     RegAccess access, RegKey& out) {
  out.reset();
  Node* p = nodeOf(parent);
  // Opening below a deleted key answers NotFound.
  return grant(p == nullptr || p->removed ? nullptr : findPath(p, name), access, out);
}

RegStatus MemoryRegistry::enumKey(const RegKey& key, uint32_t index, std::u16string& name) {
  ++counts_.enumKeys;
  Node* n = nodeOf(key);
  if (n == nullptr || n->removed) return RegStatus::NotFound;
  // Indices follow the folded order, but the stored spelling is returned.
  if (index >= n->children.size()) return RegStatus::NoMoreItems;
  name = n->children[index]->name;
  return RegStatus::Ok;
}

RegStatus MemoryRegistry::subKeyCount(const RegKey& key, uint32_t& count) {
  Node* n = nodeOf(key);
  if (n == nullptr || n->removed) return RegStatus::NotFound;
  count = static_cast<uint32_t>(n->children.size());
  return RegStatus::Ok;
}

RegStatus MemoryRegistry::enumValue(const RegKey& key, uint32_t index, RegValueEntry& out) {
  ++counts_.enumValues;
  Node* n = nodeOf(key);
  if (n == nullptr || n->removed) return RegStatus::NotFound;
  if (index >= n->values.size()) return RegStatus::NoMoreItems;
  const RegValueEntry& v = n->values[index];
  out.name.assign(v.name);
  out.type = v.type;
  out.data.assign(v.data.begin(), v.data.end());
  return RegStatus::Ok;
}

RegStatus MemoryRegistry::queryValue(const RegKey& key, std::u16string_view name, RegValue& out) {
  ++counts_.queries;
  Node* n = nodeOf(key);
  if (n == nullptr || n->removed) return RegStatus::NotFound;
  // Linear scan over the folded names; with no match the answer is NotFound.
  const std::u16string f = fold(name);
  for (size_t i = 0; i < n->values.size(); ++i) {
    if (n->foldedValueNames[i] == f) {
      out.type = n->values[i].type;
      out.data = n->values[i].data;
      return RegStatus::Ok;
    }
  }
  return RegStatus::NotFound;
}

RegStatus MemoryRegistry::deleteValue(const RegKey& key, std::u16string_view name) {
  ++counts_.deletes;
  Node* n = nodeOf(key);
  if (n == nullptr || n->removed) return RegStatus::NotFound;
  // Existence is checked before access, so a deleted key answers NotFound even on a read-only
  // handle.
  if (!writable(key)) return RegStatus::AccessDenied;
  const std::u16string f = fold(name);
  for (size_t i = 0; i < n->values.size(); ++i) {
    if (n->foldedValueNames[i] == f) {
      // Erasing in place keeps the creation order of the remaining values.
      n->values.erase(n->values.begin() + static_cast<std::ptrdiff_t>(i));
      n->foldedValueNames.erase(n->foldedValueNames.begin() + static_cast<std::ptrdiff_t>(i));
      return RegStatus::Ok;
    }
  }
  return RegStatus::NotFound;
}

RegStatus MemoryRegistry::createKey(RootKey root, std::u16string_view path, RegKey& out) {
  out.reset();
  Node* r = rootNode(root);
  if (r == nullptr) return RegStatus::NotFound;
  Node* existing = findPath(r, path);
  // Only denyWrite blocks creating or opening here; denyRead is not consulted, and the handle is
  // always writable.
  if (existing != nullptr && existing->denyWrite) return RegStatus::AccessDenied;
  Node* n = existing != nullptr ? existing : createPath(r, path);
  // createPath fails on an empty component or a link that leads nowhere.
  if (n == nullptr) return RegStatus::Failed;
  out = makeHandle(n, RegAccess::Write);
  return RegStatus::Ok;
}

RegStatus MemoryRegistry::setValue(const RegKey& key, std::u16string_view name, uint32_t type,
                                   std::span<const uint8_t> data) {
  ++counts_.sets;
  Node* n = nodeOf(key);
  if (n == nullptr || n->removed) return RegStatus::NotFound;
  if (!writable(key)) return RegStatus::AccessDenied;
  const std::u16string f = fold(name);
  for (size_t i = 0; i < n->values.size(); ++i) {
    // An existing value keeps its position and its stored name spelling; only type and data
    // change.
    if (n->foldedValueNames[i] == f) {
      n->values[i].type = type;
      n->values[i].data.assign(data.begin(), data.end());
      return RegStatus::Ok;
    }
  }
  RegValueEntry v;
  v.name = std::u16string(name);
  v.type = type;
  v.data.assign(data.begin(), data.end());
  n->values.push_back(std::move(v));
  n->foldedValueNames.push_back(f);
  return RegStatus::Ok;
}

RegStatus MemoryRegistry::deleteKeyTree(RootKey root, std::u16string_view path) {
  Node* r = rootNode(root);
  // An empty path would name the root itself, which is never removed.
  if (r == nullptr || path.empty()) return RegStatus::NotFound;
  // A link at the end of the path is not followed, so this removes the link key, not its target.
  Node* n = findPath(r, path);
  if (n == nullptr) return RegStatus::NotFound;
  Node* parent = n->parent;
  auto it = std::find_if(parent->children.begin(), parent->children.end(),
                         [n](const auto& c) { return c.get() == n; });
  assert(it != parent->children.end());
  // Every key in the subtree is flagged, so handles open anywhere in it answer NotFound.
  std::vector<Node*> stack{n};
  while (!stack.empty()) {
    Node* cur = stack.back();
    stack.pop_back();
    cur->removed = true;
    for (auto& c : cur->children) stack.push_back(c.get());
  }
  // Moved into removed_ before the erase, which would otherwise destroy nodes that open handles
  // still point to.
  removed_.push_back(std::move(*it));
  parent->children.erase(it);
  return RegStatus::Ok;
}

void MemoryRegistry::addKey(RootKey root, std::string_view path) {
  Node* r = top(root);
  createPath(r, utf8ToUtf16(path));
}

void MemoryRegistry::setRaw(RootKey root, std::string_view path, std::string_view name,
                            uint32_t type, std::vector<uint8_t> data) {
  Node* n = createPath(top(root), utf8ToUtf16(path));
  assert(n != nullptr);
  // A writable handle is built directly, skipping the deny flags, and counted as an open just as
  // makeHandle counts its handles.
  RegKey handle(this, reinterpret_cast<std::uintptr_t>(n) | 1);
  ++counts_.opens;
  setValue(handle, utf8ToUtf16(name), type, data);
}

void MemoryRegistry::setString(RootKey root, std::string_view path, std::string_view name,
                               std::string_view text, uint32_t type) {
  setRaw(root, path, name, type, textToUtf16leBytes(utf8ToUtf16(text), true));
}

bool MemoryRegistry::hasValue(RootKey root, std::string_view path, std::string_view name) {
  RegKey key;
  // Going through openKey means an absent root, a read-denied key or a broken link report false.
  if (openKey(root, utf8ToUtf16(path), RegAccess::Read, key) != RegStatus::Ok) return false;
  RegValue v;
  return queryValue(key, utf8ToUtf16(name), v) == RegStatus::Ok;
}

void MemoryRegistry::setRaw(const ValueIdentity& id, uint32_t type, std::vector<uint8_t> data) {
  Node* n = createPath(top(id.root), id.keyPath);
  assert(n != nullptr);
  RegKey handle(this, reinterpret_cast<std::uintptr_t>(n) | 1);
  ++counts_.opens;
  setValue(handle, id.valueName, type, data);
}

bool MemoryRegistry::hasValue(const ValueIdentity& id) {
  RegKey key;
  if (openKey(id.root, id.keyPath, RegAccess::Read, key) != RegStatus::Ok) return false;
  RegValue v;
  return queryValue(key, id.valueName, v) == RegStatus::Ok;
}

void MemoryRegistry::addLink(RootKey root, std::u16string_view path, RootKey targetRoot,
                             std::u16string_view targetPath) {
  Node* n = createPath(top(root), path);
  assert(n != nullptr && n->children.empty());
  n->link = true;
  n->linkRoot = targetRoot;
  n->linkPath = std::u16string(targetPath);
  // What the real registry shows of a link opened as itself: the target as an NT path.
  std::u16string ntPath = u"\\REGISTRY\\" + utf8ToUtf16(GetRootKeyName(targetRoot)) + u"\\" +
                          std::u16string(targetPath);
  RegKey handle(this, reinterpret_cast<std::uintptr_t>(n) | 1);
  ++counts_.opens;
  // Written through setValue, so it counts as a set and replaces any value of that name already
  // there.
  setValue(handle, u"SymbolicLinkValue", kRegLink, textToUtf16leBytes(ntPath, false));
}

void MemoryRegistry::denyAccess(RootKey root, std::string_view path, RegAccess access) {
  Node* n = createPath(top(root), utf8ToUtf16(path));
  (access == RegAccess::Read ? n->denyRead : n->denyWrite) = true;
}

void MemoryRegistry::setRootPresent(RootKey root, bool present) {
  roots_[root - kHkeyClassesRoot]->present = present;
}

bool MemoryRegistry::loadRegFile(std::string_view bytes, const CodePage& codePage,
                                 RegParseError* error) {
  auto file = parseRegFile(bytes, codePage, error);
  if (!file) return false;
  // Keys applied before a failure stay applied; only the first failure's message is kept.
  const RegApplyResult result = applyRegFile(*file, *this);
  if (result.failures != 0 && error != nullptr) error->message = result.firstFailure;
  return result.failures == 0;
}

RegFile MemoryRegistry::exportRoot(RootKey root, RegFileForm form) const {
  RegFile file;
  file.form = form;
  struct Item {
    const Node* node;
    std::string path;
  };
  // Uses top, so an absent root still exports; the root itself gets no entry, only its descendants
  // do.
  const Node* r = top(root);
  std::vector<Item> stack{{r, utf16ToUtf8(r->name)}};
  while (!stack.empty()) {
    Item item = std::move(stack.back());
    stack.pop_back();
    if (item.node != r) {
      RegFileKey key;
      key.path = item.path;
      for (const auto& v : item.node->values) key.values.push_back({v.name, false, v.type, v.data});
      file.keys.push_back(std::move(key));
    }
    // Children are pushed in reverse so they pop in name order, giving a depth-first listing:
    // under root R with children A and B, R\A and all below it come before R\B.
    for (auto it = item.node->children.rbegin(); it != item.node->children.rend(); ++it) {
      stack.push_back({it->get(), item.path + "\\" + utf16ToUtf8((*it)->name)});
    }
  }
  return file;
}

}  // namespace tarnwick
