// The talven program: one screening run in the current working directory.
#include <ctime>
#include <filesystem>
#include <iostream>

#include "console/stdio_terminal.h"
#include "driver/screening_loop.h"
#include "driver/settings.h"

int main() {
  std::error_code error;
  std::filesystem::path workDir = std::filesystem::current_path(error);
  if (error) {
    std::cerr << "talven: cannot determine the working directory.\n";
    return 1;
  }
  talven::Settings settings;
  std::string problem;
  if (!talven::LoadSettings(workDir, &settings, &problem)) {
    std::cerr << "talven: " << problem << "\n";
    return 2;
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  talven::RunDate date = talven::ClockDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                           local.tm_hour, local.tm_min);
  std::unique_ptr<talven::Terminal> terminal = talven::MakeStdioTerminal();
  return talven::RunProgram(*terminal, workDir, date, settings);
}
