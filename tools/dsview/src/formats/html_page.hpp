#pragma once

// A self-contained HTML page: one file that a browser shows as it is, offline
// or as an attachment. Its pictures are data: URIs inside it, its style sheet
// is in its head, it has no script, and its content security policy lets it
// load nothing but those pictures.

#include <string>
#include <string_view>
#include <vector>

namespace dsview {

// Text made safe for HTML character data and attribute values.
std::string HtmlEscape(std::string_view text);

// Base64 (A-Z, a-z, 0-9, + and /), padded with =, in one line.
std::string Base64(std::string_view bytes);

// A picture the page embeds as a data: URI, with its size in pixels and the
// alternative text that stands for it.
struct PagePicture {
    std::string mime;   // "image/png", "image/gif", "image/svg+xml"
    std::string bytes;
    int width = 0;
    int height = 0;
    std::string alt;
};

// A row of a two-column table: a label and its text.
struct PageRow {
    std::string label;
    std::string text;
};

// The page, built in reading order. Every text argument is plain text, escaped
// here; only html() takes markup.
class HtmlPage {
public:
    // `title` goes into <title> and the top heading.
    explicit HtmlPage(const std::string& title, const std::string& heading);

    // Ends the header (the heading and what paragraph() added so far) and
    // opens the main part.
    void beginMain();

    void openSection(const std::string& id, const std::string& heading, const std::string& cssClass = "");
    void closeSection();
    void paragraph(const std::string& text, const std::string& cssClass = "");
    // A paragraph that opens with a bold lead-in.
    void leadParagraph(const std::string& lead, const std::string& text, const std::string& cssClass = "");
    void html(const std::string& markup);
    // A table with a caption, column heads, and rows of cells; the first cell
    // of each row heads its row.
    void table(const std::string& caption, const std::vector<std::string>& heads,
               const std::vector<std::vector<std::string>>& rows);
    // A table of labels and their texts.
    void factTable(const std::string& caption, const std::vector<PageRow>& rows);
    // A row of figures, each a picture with its caption.
    void figures(const std::vector<PagePicture>& pictures, const std::vector<std::string>& captions);

    std::string finish();

private:
    std::string body_;
    std::string head_;
};

}  // namespace dsview
