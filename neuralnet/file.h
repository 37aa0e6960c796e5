// Token reader for the library's text files.
#ifndef QUILLMARK_NEURALNET_FILE_H_
#define QUILLMARK_NEURALNET_FILE_H_

#include <cstddef>
#include <functional>
#include <string>

namespace vadov {

// Hands out words, numbers, characters and line remainders, skipping blanks and '#'
// comments. Reads never throw (readPlainLines passes on what its callback throws): a read
// that finds nothing returns the empty value of its kind, and a number that does not parse
// leaves the reader exhausted (eof() true, every later read empty). One reader is used by
// one thread.
class File {
 public:
  File();
  ~File();

  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens the file and checks that it begins with "VADOV_FILE" "1.0".
  void open(const char* fileName);
  void close();
  bool eof();
  // Skips blanks and whole comment lines.
  void skipComments();
  std::string readWord();
  int readInt();
  double readDouble();
  // Does not skip blanks after the character.
  char readChar();
  // The rest of the current line up to its first '#'.
  std::string readLine();
  // readInt, readChar, readInt, readChar and readDouble in one step, for a record of the
  // plain form the writer uses ("12,1005,-0.25": unsigned integers, commas, a decimal
  // number). For any other text it reads nothing and returns false; the caller then reads the
  // record field by field. The results are those of the five reads either way.
  bool readConnection(int& source, int& destination, double& weight);
  // One record of the plain form, as readConnection gives it.
  struct Connection {
    int source;
    int destination;
    double weight;
  };
  // readConnection repeated while the records keep the writer's layout (one record a line, no
  // blank line or comment between them), up to `capacity` of them: how many were read, 0 when
  // the next record needs readConnection (or the field reads).
  int readConnections(Connection* records, int capacity);
  // Where the rest of the text is nothing but lines of one record each, every one of a form
  // readConnection takes and ending in a line end: calls record(line, connection) for each
  // line, on up to `threads` threads at once for a long text, and returns how many lines
  // there were, leaving the reader at the end. Otherwise, or once a call of `record` returns
  // false, returns -1 and leaves the reader where it was (some lines may have been handed
  // out). The records are those readConnection gives line by line.
  long long readPlainLines(int threads,
                           const std::function<bool(std::size_t line, const Connection&)>& record);
  // The lines readPlainLines takes, in order, handed to take(records, count) a run at a time
  // while a second thread (for a long text) parses the lines ahead. Stops at the first line that is
  // not one plain record ending in a line end and leaves the reader at that line, where the next
  // reads find what reading the records one at a time would have left. Returns how many records
  // were handed out. What `take` throws goes on once the second thread has stopped, the reader left
  // somewhere among the records.
  std::size_t readPlainLinesAhead(
      const std::function<void(const Connection* records, std::size_t count)>& take);
  // Characters not yet read.
  std::size_t bytesLeft() const { return text_.size() - position_; }

 private:
  bool atEnd() const { return position_ >= text_.size(); }
  void skipBlanks();
  double finishDouble(const char* start, std::size_t mantissa, std::size_t end);
  bool readPlainLabel(std::size_t& at, int& label) const;
  bool readPlainNumber(std::size_t& at, double& value) const;
  bool recordAtATime(std::size_t& at, int& source, int& destination, double& weight) const;
  bool plainLine(std::size_t& at, Connection& connection) const;
  bool plainLines(std::size_t begin, std::size_t end, std::size_t firstLine,
                  const std::function<bool(std::size_t, const Connection&)>& record) const;

  std::string fileName_;
  std::string text_;  // the whole file; reading is a walk over it
  std::size_t position_ = 0;
  bool endOfInput_ = false;  // a read tried to go past the end
  bool failed_ = false;      // a read failed; the reader is exhausted
  bool open_ = false;
};

}  // namespace vadov

#endif  // QUILLMARK_NEURALNET_FILE_H_
