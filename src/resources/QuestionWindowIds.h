#pragma once
// Templates and control ids of the question windows on a page.
namespace res {

}  // namespace res
