/*
 * Passes on the wrapped terminal's lines, writing each to file_ before the caller sees it.
 */
#include "console/answer_recorder.h"

#include <string>

namespace talven {

bool AnswerRecorder::ReadLine(std::string* line) {
  if (!terminal_.ReadLine(line)) return false;
  std::fwrite(line->data(), 1, line->size(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
  return true;
}

}  // namespace talven
