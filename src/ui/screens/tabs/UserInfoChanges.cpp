/*
 * Keeps one program-wide pointer, null until set is called, which get hands out without owning the
 * object.
 */
#include "UserInfoChanges.h"

namespace Linkora
{
namespace
{
UserInfoChanges*& registered()
{
    static UserInfoChanges* changes = nullptr;
    return changes;
}
} // namespace

UserInfoChanges* UserInfoChanges::get() { return registered(); }
void UserInfoChanges::set (UserInfoChanges* changes) { registered() = changes; }
} // namespace Linkora
