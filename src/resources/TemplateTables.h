#pragma once
// The dialog template tables kept beside their dialogs' control ids. Each table is in
// ascending id order (checked where it is defined); FindDialogTemplate looks through all.
#include <array>
#include <cstddef>
#include <span>

#include "resources/DialogTemplates.h"

namespace res {

template <size_t N>
constexpr bool AscendingIds(const std::array<DialogTemplate, N>& table) {
  for (size_t i = 1; i < N; ++i)
    if (table[i - 1].id >= table[i].id) return false;
  return true;
}

// The question windows on a page.
std::span<const DialogTemplate> QuestionWindowTemplates();
// The question editors and their pages.
std::span<const DialogTemplate> QuestionEditorTemplates();
// The test configuration, test selection and login editors.
std::span<const DialogTemplate> TestEditorTemplates();
// The template manager, template groups and publishing pages.
std::span<const DialogTemplate> PublishingTemplates();

}  // namespace res
