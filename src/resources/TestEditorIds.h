#pragma once
// Templates and control ids of the test configuration, test selection and login editors.
namespace res {

}  // namespace res
