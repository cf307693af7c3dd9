#pragma once
// What the view keeps of a running test: the test book, how deeply tests nest, the review flags
// and the score values. It starts empty; the test road of the view fills it.
class CViewTests {
 public:
};
