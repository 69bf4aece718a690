#pragma once
// harvola-build's help, laid out from the option table: a usage line naming
// the program as it was started, the description, then one column of option
// names and one of descriptions wrapped to fit 79 columns.
#include <string>
#include <string_view>

namespace harvola::cli {

[[nodiscard]] std::string HelpText(std::string_view programName);

}  // namespace harvola::cli
