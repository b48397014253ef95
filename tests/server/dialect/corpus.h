// Reads the corpus of client statements: entries introduced by "--@ id"
// lines, optional ":NAME=value" bind samples after the id.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace velmora::dialect::testing {

// One corpus statement. `id` is the first word after "--@ ". `text` holds the lines up to the next
// header, joined with '\n'. `binds` maps each bind name, without its colon, to its sample value.
struct CorpusEntry {
    std::string id;
    std::string text;
    std::map<std::string, std::string> binds;
};

inline std::vector<CorpusEntry> LoadCorpus(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<CorpusEntry> entries;
    std::string line;
    while (std::getline(in, line)) {
        // Drops a trailing CR, so files with CRLF line ends still match the "--@ " test and put no
        // '\r' into the text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("--@ ", 0) == 0) {
            CorpusEntry entry;
            std::istringstream header(line.substr(4));
            header >> entry.id;
            std::string bind;
            while (header >> bind) {
                const auto eq = bind.find('=');
                // A token such as ":ID=42" gives eq = 3, so binds["ID"] = "42". Tokens lacking the
                // leading colon or an '=' are skipped, and a repeated name keeps its last value.
                if (bind.size() > 1 && bind[0] == ':' && eq != std::string::npos)
                    entry.binds[bind.substr(1, eq - 1)] = bind.substr(eq + 1);
            }
            entries.push_back(entry);
            continue;
        }
        if (entries.empty()) continue;  // the file's opening comment
        std::string& text = entries.back().text;
        // Leading blank lines of an entry add nothing, because the text is still empty. Blank
        // lines later add a '\n', and trailing ones are trimmed below.
        if (!text.empty()) text += '\n';
        text += line;
    }
    for (CorpusEntry& entry : entries)
        while (!entry.text.empty() && entry.text.back() == '\n') entry.text.pop_back();
    return entries;
}

}  // namespace velmora::dialect::testing
