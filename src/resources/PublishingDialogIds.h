#pragma once
// Templates and control ids of the template manager, template groups and publishing pages.
namespace res {

}  // namespace res
