/*
 * Stacks question-child makers: the newest is asked first, and a null child passes the kind to the
 * previous maker or the default.
 */
#include "questions/QuestionWindowMakers.h"

void ChainQuestionChild(std::function<std::unique_ptr<CQuestionChild>(int32_t kind)> make) {
  auto& factories = GetPageObjectFactories();
  auto previous = factories.questionChild;
  factories.questionChild = [previous, make](int32_t kind) -> std::unique_ptr<CQuestionChild> {
    if (std::unique_ptr<CQuestionChild> child = make(kind)) return child;
    return previous ? previous(kind) : MakeDefaultQuestionChild(kind);
  };
}
