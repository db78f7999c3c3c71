#pragma once
// The rows of the third-party corpus's MANIFEST.tsv: path, format, class, the
// size a correct decoder produces, and the note (which names reference pictures
// as "ref=a.png|b.png").

#include "tests/support/test_data.h"

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace pixmerge::testing_support {

inline std::vector<std::string> SplitText(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        parts.push_back(part);
    return parts;
}

struct ManifestRow {
    std::string path;
    std::string format;    // bmp, png, pcx, tga, tiff, jpeg or eps
    std::string expected;  // good, questionable or bad
    int width = 0;
    int height = 0;
    std::string note;

    // The reference pictures the note names, any of which shows the file rightly.
    std::vector<std::string> References() const {
        const auto ref = note.find("ref=");
        if (ref == std::string::npos) return {};
        return SplitText(note.substr(ref + 4, note.find_first_of("; ", ref) - ref - 4), '|');
    }
};

inline void PrintTo(const ManifestRow& row, std::ostream* os) {
    *os << row.path << " (" << row.expected << ")";
}

// Every row, or those of one format; none without the corpus.
inline std::vector<ManifestRow> ReadManifest(const std::string& format = "") {
    std::vector<ManifestRow> rows;
    std::ifstream file(kTestData / "MANIFEST.tsv");
    std::string line;
    std::getline(file, line);  // column names
    while (std::getline(file, line)) {
        const std::vector<std::string> cells = SplitText(line, '\t');
        if (cells.size() < 7 || (!format.empty() && cells[1] != format)) continue;
        rows.push_back({cells[0], cells[1], cells[3], std::atoi(cells[4].c_str()),
                        std::atoi(cells[5].c_str()), cells[6]});
    }
    return rows;
}

}  // namespace pixmerge::testing_support
