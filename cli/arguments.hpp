#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/console.hpp"

namespace tunepeek {

// The words that main handles, in order: the command line's words, with
// each "@file" word replaced by the words of that response file. Inside a
// response file an unquoted pattern is replaced by the names it matches and
// "@file" words nest. Words are produced one at a time, so a long list costs
// no more memory than the response files themselves.
class argument_words {
public:
    argument_words(int argc, char** argv, console& terminal);
    // The next word; false when there is none left.
    bool next(std::string& word);

private:
    struct response_file {
        std::string text;
        std::size_t position = 0;
        // Which file it is, so that one that names itself is caught: on POSIX
        // device and inode, on Windows volume serial number and file index.
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
    };
    bool enter_response_file(const std::string& word);
    // True, and said, when the response file `word` is one being read already.
    bool names_itself(const response_file& file, const std::string& word);
    void expand_pattern(const std::string& pattern);
    // Adds the names that match `pattern`, hidden entries left out, in any order.
    static void add_matching_names(const std::string& pattern, std::vector<std::string>& names);

    int argc_;
    char** argv_;
    int next_argument_ = 1;
    console& terminal_;
    std::vector<response_file> nested_;  // the files being read, outermost first
    std::vector<std::string> matches_;   // names of the pattern being handed out
    std::size_t next_match_ = 0;
};

}  // namespace tunepeek
