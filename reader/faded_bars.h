// An e whose thin bar faded, settled against the page's own letters. Blur, noise and text
// scaled down take an e's bar first: in a Times-like face at 24 px it is a grey hardly
// darker than the paper, and the network reads such an e as a c with confidence (0.5 to
// 0.85). A c gains no bar, so a c read with 0.9 or more is a c, and the page's other e's
// and sure c's show what each looks like in its face, noise and blur: a doubted glyph
// takes the class whose mean input it is nearer, each input weighed by how little it
// varies among those glyphs (the bar's cells against the noise of the paper).
//
// A FadedBars belongs to one page read on one thread; it throws only std::bad_alloc.
#ifndef QUILLMARK_READER_FADED_BARS_H_
#define QUILLMARK_READER_FADED_BARS_H_

#include <cstddef>
#include <vector>

namespace quillmark {
namespace reader {

// A glyph's reading: the class read (`bestIndex`, output `best`) and the runner-up
// (`secondIndex`, -1 for none; output `second`).
struct BarReading {
  int bestIndex = -1;
  double best = 0.0;
  int secondIndex = -1;
  double second = 0.0;
};

// The page's e's and c's, given one at a time. A sure c is read c with 0.9 or more, a
// sure e read e with 0.5 or more and the c 0.3 behind or not next; a doubted glyph is
// read c under 0.9 with e next. An e read as an e stays one: where small type or a
// threshold makes e's read c with 0.9, the sure c's hold e's, and their mean drew real
// e's read e over c to c (Nimbus Roman and URW Bookman at 16 px).
class FadedBars {
 public:
  // `e` and `c`: the two classes' output indices (-1, or the same twice: nothing settles).
  FadedBars(int e, int c);

  // Whether `reading` is a sure or doubted e or c, whose inputs add() needs.
  bool wants(const BarReading& reading) const;
  // Adds a glyph read as `reading` from `inputs` (ignored unless wants(reading)); returns
  // its number, from 0 up, for settled().
  std::size_t add(const BarReading& reading, const std::vector<double>& inputs);

  // The class each glyph added takes, by number: its own, or for a doubted one, on a page
  // with three sure e's and three sure c's or more, the class of the nearer mean of
  // those (squared distance over the inputs, each over its variance within the two
  // classes; inputs of a length other than the first sure glyph's count for nothing),
  // then again with the doubted glyphs so found to be e's counted among the sure e's.
  std::vector<int> settled() const;

 private:
  struct Mean {
    std::vector<double> sum;
    std::vector<double> squares;
    std::size_t count = 0;
  };
  struct Doubted {
    std::size_t number;
    std::vector<double> inputs;
  };

  bool sureC(const BarReading& reading) const;
  bool sureE(const BarReading& reading) const;
  bool doubted(const BarReading& reading) const;
  void addTo(Mean& mean, const std::vector<double>& inputs);
  double distance(const Mean& mean, const std::vector<double>& inputs,
                  const std::vector<double>& variance) const;

  int e_;
  int c_;
  std::size_t width_ = 0;  // the length of the inputs counted, from the first sure glyph
  Mean meanE_, meanC_;
  std::vector<int> classes_;
  std::vector<Doubted> doubted_;
};

}  // namespace reader
}  // namespace quillmark

#endif  // QUILLMARK_READER_FADED_BARS_H_
