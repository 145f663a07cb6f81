/*
 * Builds one HTML document as two strings: head_, finished in the constructor with the content
 * security policy, title and inline style sheet, and body_, to which each call appends its escaped
 * text, tables or figures in call order. finish joins them and closes main, body and html, so
 * beginMain must come once before the main content and sections must be opened and closed in pairs
 * by the caller. Pictures go in as base64 data: URIs, the only images the page's policy lets load,
 * and table cells that look numeric get the class the style sheet aligns right.
 */
#include "src/formats/html_page.hpp"

#include "src/formats/xml_escape.hpp"

namespace dsview {

namespace {

// Plain, printable, and readable without colour: the figures are in the
// text and the tables; colour only marks the verdict as well.
constexpr const char* StyleSheet =
    "body{font-family:sans-serif;line-height:1.4;max-width:80rem;margin:1rem auto;padding:0 1rem;color:#111;"
    "background:#fff}\n"
    "h1{font-size:1.6rem;margin-bottom:0.2rem}\n"
    "h2{font-size:1.25rem;border-bottom:1px solid #999;padding-bottom:0.2rem;margin-top:2rem}\n"
    "table{border-collapse:collapse;margin:0.5rem 0 1rem}\n"
    "caption{text-align:left;font-weight:bold;padding-bottom:0.3rem}\n"
    "th,td{border:1px solid #bbb;padding:0.2rem 0.6rem;text-align:left;vertical-align:top}\n"
    "td.number,th.number{text-align:right;font-variant-numeric:tabular-nums}\n"
    "thead th{background:#eee}\n"
    // Columns of one width: the pictures of a group are drawn at one size,
    // whether they share a row or wrap onto the next.
    ".figures{display:grid;grid-template-columns:repeat(auto-fit,minmax(min(100%,20rem),1fr));gap:1rem}\n"
    "figure{margin:0;max-width:52rem}\n"
    "figure img{width:100%;height:auto;border:1px solid #ddd}\n"
    "figcaption{font-size:0.9rem}\n"
    ".verdict{font-size:1.15rem;padding:0.5rem 0.8rem;border:2px solid}\n"
    ".pass{border-color:#2a7d2a}\n"
    ".fail{border-color:#b00020;border-width:4px}\n"
    ".failed-run{border:4px solid #b00020;padding:0 1rem 0.5rem}\n"
    ".note{font-size:0.9rem;color:#333}\n"
    "@media print{.figures{display:block}figure{break-inside:avoid}}\n";

// A number, set flush right: a digit first, then digits, point, sign or
// exponent.
bool LooksNumeric(const std::string& cell) {
    // A leading digit is required, so a negative figure such as -3 starts with its sign and stays
    // left-aligned. After that only the set of characters is checked, not their order.
    if (cell.empty() || cell[0] < '0' || cell[0] > '9') return false;
    for (char c : cell)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e')) return false;
    return true;
}

// One th or td: a null `scope` leaves the attribute out, and numeric text gets class number, so
// Cell("td", "0.25", nullptr) gives <td class="number">0.25</td>.
std::string Cell(const char* tag, const std::string& text, const char* scope) {
    std::string out = std::string("<") + tag;
    if (scope != nullptr) out += std::string(" scope=\"") + scope + "\"";
    if (LooksNumeric(text)) out += " class=\"number\"";
    return out + ">" + HtmlEscape(text) + "</" + tag + ">";
}

// An empty class gives no attribute at all, so paragraph("x") yields a bare <p>x</p>.
std::string ClassAttribute(const std::string& cssClass) {
    return cssClass.empty() ? "" : " class=\"" + HtmlEscape(cssClass) + "\"";
}

}  // namespace

std::string HtmlEscape(std::string_view text) { return XmlEscape(text); }

// Each three input bytes form a 24-bit value cut into four 6-bit indexes into the alphabet. The
// reserve is the exact padded length: 5 bytes need (5 + 2) / 3 * 4 = 8 characters.
std::string Base64(std::string_view bytes) {
    static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t k = 0;
    for (; k + 3 <= bytes.size(); k += 3) {
        const unsigned v = static_cast<unsigned char>(bytes[k]) << 16 | static_cast<unsigned char>(bytes[k + 1]) << 8 |
                           static_cast<unsigned char>(bytes[k + 2]);
        out += Alphabet[v >> 18];
        out += Alphabet[(v >> 12) & 63];
        out += Alphabet[(v >> 6) & 63];
        out += Alphabet[v & 63];
    }
    // One or two bytes are left over. For one byte 'M' (77), v >> 18 is 19 ('T') and (v >> 12) &
    // 63 is 16 ('Q'), giving "TQ==". Two bytes give three characters and a single '='.
    const std::size_t left = bytes.size() - k;
    if (left != 0) {
        unsigned v = static_cast<unsigned char>(bytes[k]) << 16;
        if (left == 2) v |= static_cast<unsigned char>(bytes[k + 1]) << 8;
        out += Alphabet[v >> 18];
        out += Alphabet[(v >> 12) & 63];
        out += left == 2 ? Alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// The policy blocks every source except data: images and the inline style element, so only what
// figures() embeds can load. body_ opens the header here, and beginMain closes it.
HtmlPage::HtmlPage(const std::string& title, const std::string& heading) {
    head_ = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data:; "
            "style-src 'unsafe-inline'\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<title>" + HtmlEscape(title) + "</title>\n<style>\n" + StyleSheet + "</style>\n</head>\n<body>\n";
    body_ = "<header>\n<h1>" + HtmlEscape(heading) + "</h1>\n";
}

// finish always writes </main>, and only this call opens it.
void HtmlPage::beginMain() { body_ += "</header>\n<main>\n"; }

// The same id names the section and, with "-heading" added, its h2, which aria-labelledby points
// back to. Each id must be unique on the page for that link to resolve.
void HtmlPage::openSection(const std::string& id, const std::string& heading, const std::string& cssClass) {
    body_ += "<section id=\"" + HtmlEscape(id) + "\"" + ClassAttribute(cssClass) + " aria-labelledby=\"" +
             HtmlEscape(id) + "-heading\">\n<h2 id=\"" + HtmlEscape(id) + "-heading\">" + HtmlEscape(heading) +
             "</h2>\n";
}

void HtmlPage::closeSection() { body_ += "</section>\n"; }

void HtmlPage::paragraph(const std::string& text, const std::string& cssClass) {
    body_ += "<p" + ClassAttribute(cssClass) + ">" + HtmlEscape(text) + "</p>\n";
}

void HtmlPage::leadParagraph(const std::string& lead, const std::string& text, const std::string& cssClass) {
    body_ += "<p" + ClassAttribute(cssClass) + "><strong>" + HtmlEscape(lead) + "</strong> " + HtmlEscape(text) +
             "</p>\n";
}

// Appended unescaped. It is the one way raw markup reaches the page.
void HtmlPage::html(const std::string& markup) { body_ += markup; }

// Heads become th scope="col". In each row the first cell is th scope="row" and the rest are td.
// Rows are not padded or cut to the number of heads.
void HtmlPage::table(const std::string& caption, const std::vector<std::string>& heads,
                     const std::vector<std::vector<std::string>>& rows) {
    body_ += "<table>\n<caption>" + HtmlEscape(caption) + "</caption>\n<thead><tr>";
    for (const std::string& head : heads) body_ += Cell("th", head, "col");
    body_ += "</tr></thead>\n<tbody>\n";
    for (const auto& row : rows) {
        body_ += "<tr>";
        for (std::size_t k = 0; k < row.size(); ++k) body_ += k == 0 ? Cell("th", row[k], "row") : Cell("td", row[k], nullptr);
        body_ += "</tr>\n";
    }
    body_ += "</tbody>\n</table>\n";
}

void HtmlPage::factTable(const std::string& caption, const std::vector<PageRow>& rows) {
    body_ += "<table>\n<caption>" + HtmlEscape(caption) + "</caption>\n<tbody>\n";
    for (const PageRow& row : rows) {
        // A row with no label becomes one cell spanning both columns.
        if (row.label.empty())
            body_ += "<tr><td colspan=\"2\">" + HtmlEscape(row.text) + "</td></tr>\n";
        else
            body_ += "<tr><th scope=\"row\">" + HtmlEscape(row.label) + "</th><td>" + HtmlEscape(row.text) +
                     "</td></tr>\n";
    }
    body_ += "</tbody>\n</table>\n";
}

// Captions pair with pictures by index: pictures beyond the captions get no figcaption, and extra
// captions are dropped. The width and height attributes reserve space before decoding, while the
// style sheet scales the image to its column.
void HtmlPage::figures(const std::vector<PagePicture>& pictures, const std::vector<std::string>& captions) {
    body_ += "<div class=\"figures\">\n";
    for (std::size_t k = 0; k < pictures.size(); ++k) {
        const PagePicture& p = pictures[k];
        body_ += "<figure>\n<img src=\"data:" + p.mime + ";base64," + Base64(p.bytes) + "\" width=\"" +
                 std::to_string(p.width) + "\" height=\"" + std::to_string(p.height) + "\" alt=\"" +
                 HtmlEscape(p.alt) + "\">\n";
        if (k < captions.size()) body_ += "<figcaption>" + HtmlEscape(captions[k]) + "</figcaption>\n";
        body_ += "</figure>\n";
    }
    body_ += "</div>\n";
}

// body_ and head_ are left as they are, so a second call returns the same page.
std::string HtmlPage::finish() {
    return head_ + body_ + "</main>\n</body>\n</html>\n";
}

}  // namespace dsview
