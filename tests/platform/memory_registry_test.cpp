/*
 * Checks the in-memory registry on the points the program relies on. Subkeys enumerate in name
 * order with case ignored, and names match without case. A handle opened for reading gets
 * AccessDenied on writes and deletes. Deleting a value twice gives NotFound, as does a handle
 * whose key was removed under it and an unknown root.
 */
#include "platform/memory/memory_registry.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace tarnwick {
namespace {

TEST(MemoryRegistry, BehavesLikeTheRealOneWhereTheProgramRelies) {
  MemoryRegistry reg;
  reg.addKey(kHkeyCurrentUser, "b");
  reg.addKey(kHkeyCurrentUser, "A");
  reg.addKey(kHkeyCurrentUser, "C");
  RegKey root;
  ASSERT_EQ(reg.openKey(kHkeyCurrentUser, u"", RegAccess::Read, root), RegStatus::Ok);
  std::u16string name;
  std::vector<std::u16string> names;
  for (uint32_t i = 0; reg.enumKey(root, i, name) == RegStatus::Ok; ++i) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"A", u"b", u"C"}));  // name order, case ignored

  RegKey readOnly;
  ASSERT_EQ(reg.openKey(kHkeyCurrentUser, u"A", RegAccess::Read, readOnly), RegStatus::Ok);
  const auto data = textToUtf16leBytes(u"x", true);
  EXPECT_EQ(reg.setValue(readOnly, u"v", kRegSz, data), RegStatus::AccessDenied);
  // setString writes without a handle, so the value exists when the read-only handle tries to
  // delete it.
  reg.setString(kHkeyCurrentUser, "A", "Value", "x");
  EXPECT_EQ(reg.deleteValue(readOnly, u"value"), RegStatus::AccessDenied);
  RegKey writable;
  ASSERT_EQ(reg.openKey(kHkeyCurrentUser, u"a", RegAccess::Write, writable), RegStatus::Ok);
  EXPECT_EQ(reg.deleteValue(writable, u"VALUE"), RegStatus::Ok);
  // The first delete removed the value, so the second finds nothing.
  EXPECT_EQ(reg.deleteValue(writable, u"VALUE"), RegStatus::NotFound);

  // A key removed under an open handle answers NotFound instead of dangling.
  ASSERT_EQ(reg.deleteKeyTree(kHkeyCurrentUser, u"A"), RegStatus::Ok);
  RegValueEntry entry;
  EXPECT_EQ(reg.enumValue(writable, 0, entry), RegStatus::NotFound);
  EXPECT_EQ(reg.openKey(kHkeyDynData, u"", RegAccess::Read, root), RegStatus::NotFound);
}

}  // namespace
}  // namespace tarnwick
