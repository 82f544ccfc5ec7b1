/*
 * Picks the module that program resources come from: the override if set, else the registered one,
 * else an empty one.
 */
#include "platform/api/resources.h"

namespace platform {
namespace {
const ResourceModule emptyModule = {nullptr, 0, nullptr, 0, nullptr, 0};
const ResourceModule* registeredModule = &emptyModule;
const ResourceModule* overrideModule = nullptr;
}  // namespace

void registerProgramResources(const ResourceModule& module) {
  // Only the address is kept, so the module must outlive its registration.
  registeredModule = &module;
}

void setProgramResourceModule(const ResourceModule* module) {
  // Null brings the registered module back.
  overrideModule = module;
}

const ResourceModule& programResourceModule() {
  return overrideModule ? *overrideModule : *registeredModule;
}

}  // namespace platform
