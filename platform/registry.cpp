#include "platform/registry.h"

namespace tarnwick {

const char* regStatusText(RegStatus status) {
  switch (status) {
    case RegStatus::Ok: return "ok";
    case RegStatus::NotFound: return "not found";
    case RegStatus::AccessDenied: return "access denied";
    case RegStatus::NoMoreItems: return "no more items";
    case RegStatus::MoreData: return "too large";
    case RegStatus::Failed: return "failed";
  }
  return "failed";
}

std::string GetRootKeyName(RootKey root) {
  for (const auto& entry : kRootKeyTable) {
    if (entry.handle == root) return entry.name;
  }
  return {};
}

RootKey RootKeyFromName(std::string_view name) {
  for (const auto& entry : kRootKeyTable) {
    if (name == entry.name) return entry.handle;
  }
  return 0;
}

}  // namespace tarnwick
