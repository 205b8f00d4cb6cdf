#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/text_file.hpp"
#include "report/sink.hpp"

namespace tunepeek {

// The words that main handles, in order: the command line's words, with
// each "@file" word replaced by the words of that response file. Inside a
// response file (and a command line that the platform hands over as one
// text) an unquoted pattern is replaced by the names it matches and "@file"
// words nest. Words are produced one at a time, so a long list costs no more
// memory than the response files themselves. Problems are reported to `err`.
class argument_words {
public:
    argument_words(int argc, char** argv, sink& err);
    // The next word; false when there is none left.
    bool next(std::string& word);

private:
    struct response_text {
        std::string text;
        std::size_t position = 0;
        file_identity identity;
    };
    bool enter_response_file(const std::string& word);
    void expand_pattern(const std::string& pattern);

    int argc_;
    char** argv_;
    int next_argument_ = 1;
    sink& err_;
    std::vector<response_text> nested_;  // the texts being read, outermost first
    std::vector<std::string> matches_;   // names of the pattern being handed out
    std::size_t next_match_ = 0;
};

}  // namespace tunepeek
