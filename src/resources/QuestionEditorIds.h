#pragma once
// Templates and control ids of the question editors and their pages.
namespace res {

}  // namespace res
