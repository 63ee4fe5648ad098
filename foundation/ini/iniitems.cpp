/*
 * Keeps an INI text as a list of lines, each with its raw bytes and its own line ending, so that
 * saving rebuilds only the key lines given a new value. Section headers are recorded in file order
 * with upper-cased names, and a hash maps each name to the last section of that name. Key lines
 * are parsed lazily on first use, and names compare case-insensitively through a Win1252
 * upper-case table. When sections average many lines, lookups use a per-section key index that is
 * built on demand and marked stale whenever lines are inserted or removed.
 */
#include "foundation/ini/iniitems.h"

#include "foundation/text/win1252.h"

#include <QSet>

#include <array>

namespace qn {

namespace {

// Average number of key or text lines per section above which lookups use a per-section key index.
constexpr int kKeyIndexThreshold = 249;
// Line end given to new lines and written for a last line that had none.
const QByteArray kCrLf("\r\n");

// The ANSI upper-case mapping of all 256 bytes: a byte whose upper case has no byte of its
// own (sharp s, micro sign) stays as it is.
const std::array<uint8_t, 256>& upperTable()
{
    static const std::array<uint8_t, 256> table = [] {
        std::array<uint8_t, 256> t{};
        for (int b = 0; b < 256; ++b) {
            // Each byte goes to Unicode through Win1252 and is upper-cased there. The result is
            // used only when it is one character that has a Win1252 byte.
            const QString up = QString(QChar(Win1252::toUnicode(static_cast<unsigned char>(b)))).toUpper();
            const int mapped = up.size() == 1 ? Win1252::fromUnicode(up.at(0).unicode()) : -1;
            t[b] = static_cast<uint8_t>(mapped >= 0 ? mapped : b);
        }
        return t;
    }();
    return table;
}

// Maps byte by byte through the table, so the length never changes and upper-cased names can be
// compared and hashed as plain bytes.
QByteArray upper(QByteArrayView text)
{
    const auto& table = upperTable();
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = static_cast<char>(table[static_cast<uint8_t>(text[i])]);
    return out;
}

// Lines that count as content of a section: keys, text without '=', and lines not yet parsed.
bool holdsKeyOrText(TIniItems::Kind kind)
{
    return kind == TIniItems::Kind::Key || kind == TIniItems::Kind::Plain || kind == TIniItems::Kind::Unparsed;
}

} // namespace

// Rotates the hash left by 2 bits and XORs in each upper-cased byte, so names differing only in
// case hash alike. findKey uses it only as a quick filter before SameName.
uint32_t TIniItems::NameHash(QByteArrayView name)
{
    const auto& table = upperTable();
    uint32_t h = 0;
    for (const char c : name)
        h = ((h << 2) | (h >> 30)) ^ table[static_cast<uint8_t>(c)];
    return h;
}

// Compares through the upper-case table, so "Tabbed" and "TABBED" are equal; names of different
// length never are.
bool TIniItems::SameName(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    const auto& table = upperTable();
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (table[static_cast<uint8_t>(a[i])] != table[static_cast<uint8_t>(b[i])])
            return false;
    }
    return true;
}

// Returns the position of the first ';' outside double quotes, or -1; each '"' toggles quoting. In
// "a;b" ; c (with the quotes) the ';' at 2 is quoted and 6 is returned.
qsizetype TIniItems::CommentStart(QByteArrayView value)
{
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == '"')
            quoted = !quoted;
        else if (value[i] == ';' && !quoted)
            return i;
    }
    return -1;
}

// The part before the comment is trimmed; a value without a comment comes back unchanged.
QByteArray TIniItems::WithoutComment(const QByteArray& value)
{
    const qsizetype comment = CommentStart(value);
    return comment < 0 ? value : Trimmed(QByteArrayView(value).first(comment));
}

// Every byte up to the space, tabs and other control bytes included, counts as blank at both ends;
// an all-blank text gives an empty array.
QByteArray TIniItems::Trimmed(QByteArrayView text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && static_cast<uint8_t>(text[first]) <= ' ')
        ++first;
    while (last > first && static_cast<uint8_t>(text[last - 1]) <= ' ')
        --last;
    return text.sliced(first, last - first).toByteArray();
}

// Leaves no lines or sections and turns the key index off until the next load decides again.
void TIniItems::Clear()
{
    m_lines.clear();
    m_sections.clear();
    m_lastSectionByName.clear();
    m_keyIndexes.clear();
    m_keyIndexBuilt.clear();
    m_useKeyIndex = false;
}

void TIniItems::LoadFromBytes(const QByteArray& bytes)
{
    Clear();
    // Bytes from the first zero byte on are ignored, so a binary tail cannot add lines.
    const qsizetype zero = bytes.indexOf('\0');
    const qsizetype size = zero < 0 ? bytes.size() : zero;
    const char* text = bytes.constData();
    m_lines.reserve(static_cast<size_t>(size / 16));
    qsizetype start = 0;
    for (qsizetype pos = 0; pos < size; ++pos) {
        if (text[pos] != '\r' && text[pos] != '\n')
            continue;
        // "\r\n" is one line end. A lone '\r' or '\n' also ends a line and is kept as that single
        // byte, so saving writes the same ends back.
        const bool crlf = text[pos] == '\r' && pos + 1 < size && text[pos + 1] == '\n';
        appendLine(QByteArray(text + start, pos - start), crlf ? kCrLf : QByteArray(1, text[pos]));
        if (crlf)
            ++pos;
        start = pos + 1;
    }
    // A last line without a line end gets an empty ending, which SaveToBytes writes as "\r\n".
    if (start < size)
        appendLine(QByteArray(text + start, size - start), {});
    rebuildSectionNames();
    useKeyIndexIfLarge();
}

void TIniItems::appendLine(QByteArray text, QByteArray ending)
{
    Line line;
    // Only blank, comment and well-formed header lines are classified here; the rest keep their
    // default kind until parse sees them.
    if (text.isEmpty())
        line.kind = Kind::Blank;
    else if (text.front() == ';')
        line.kind = Kind::Comment;
    else if (text.front() == '[' && text.back() == ']' && text.size() >= 2)
        line.kind = Kind::Section;
    // Header names are stored upper-cased without the brackets, together with the header's line
    // index.
    if (line.kind == Kind::Section)
        m_sections.push_back({upper(QByteArrayView(text).sliced(1, text.size() - 2)), static_cast<int>(m_lines.size())});
    line.raw = std::move(text);
    line.ending = std::move(ending);
    m_lines.push_back(std::move(line));
}

void TIniItems::useKeyIndexIfLarge()
{
    qsizetype others = 0;
    for (const Line& line : m_lines)
        others += holdsKeyOrText(line.kind);
    // Lines before the first header count too. Example: 602 content lines over 2 sections average
    // 301, above 249, so the index is used. The choice is made only on loading.
    m_useKeyIndex = !m_sections.empty() && others / static_cast<qsizetype>(m_sections.size()) > kKeyIndexThreshold;
}

void TIniItems::rebuildSectionNames()
{
    // Of two sections with one name the later one in the file is used.
    m_lastSectionByName.clear();
    for (size_t s = 0; s < m_sections.size(); ++s)
        m_lastSectionByName.insert(m_sections[s].upperName, static_cast<int>(s));
    // Every section gets an empty, unbuilt key index, so indexes are rebuilt lazily after any
    // change to the section list.
    m_keyIndexes.assign(m_sections.size(), {});
    m_keyIndexBuilt.assign(m_sections.size(), false);
}

void TIniItems::parse(Line& line)
{
    // Only unparsed lines are examined, so each line is parsed at most once and keeps its kind
    // afterwards.
    if (line.kind != Kind::Unparsed)
        return;
    qsizetype skip = 0;
    // Leading blanks are skipped before looking for '=', so "   Port  =  1012   " yields key
    // "Port" and value "1012"; a line without '=' becomes plain text.
    while (skip < line.raw.size() && static_cast<uint8_t>(line.raw[skip]) < '!')
        ++skip;
    const QByteArrayView text = QByteArrayView(line.raw).sliced(skip);
    const qsizetype eq = text.indexOf('=');
    if (eq < 0) {
        line.kind = Kind::Plain;
        return;
    }
    line.key = Trimmed(text.first(eq));
    line.value = Trimmed(text.sliced(eq + 1));
    line.hash = NameHash(line.key);
    line.kind = Kind::Key;
}

int TIniItems::sectionEnd(size_t section) const
{
    // A section runs up to the next header in the list or to the end of the text. This holds
    // because headers are only appended at the end or erased, which keeps them in file order.
    return section + 1 < m_sections.size() ? m_sections[section + 1].header : LineCount();
}

int TIniItems::findSection(QByteArrayView name, bool create)
{
    // The hash gives the last section with this name, whatever its case.
    const auto found = m_lastSectionByName.constFind(upper(name));
    if (found != m_lastSectionByName.constEnd())
        return found.value();
    if (!create)
        return -1;
    // A new section goes at the end, after one blank line unless the text is empty or already ends
    // with a blank line.
    if (!m_lines.empty() && m_lines.back().kind != Kind::Blank)
        appendLine({}, kCrLf);
    appendLine("[" + name.toByteArray() + "]", kCrLf);
    rebuildSectionNames();
    return static_cast<int>(m_sections.size()) - 1;
}

const QHash<QByteArray, int>& TIniItems::keyIndex(int section)
{
    const auto s = static_cast<size_t>(section);
    // Built on the first lookup; insertLine and removeLines mark every index unbuilt because line
    // numbers shift.
    if (!m_keyIndexBuilt[s]) {
        QHash<QByteArray, int>& index = m_keyIndexes[s];
        index.clear();
        for (int i = m_sections[s].header + 1; i < sectionEnd(s); ++i) {
            Line& line = m_lines[static_cast<size_t>(i)];
            parse(line);
            const QByteArray name = upper(line.key);
            if (line.kind == Kind::Key && !index.contains(name))
                index.insert(name, i); // the first occurrence wins, as in the plain search
        }
        m_keyIndexBuilt[s] = true;
    }
    return m_keyIndexes[s];
}

int TIniItems::findKey(int section, QByteArrayView key, bool create)
{
    const auto s = static_cast<size_t>(section);
    const QByteArray trimmedKey = Trimmed(key);
    int found = -1;
    // With the index a single hash lookup finds the line. Otherwise the section's lines are parsed
    // and scanned in order, with the hash ruling out most names before SameName.
    if (m_useKeyIndex) {
        found = keyIndex(section).value(upper(trimmedKey), -1);
    } else {
        const uint32_t hash = NameHash(trimmedKey);
        for (int i = m_sections[s].header + 1; i < sectionEnd(s) && found < 0; ++i) {
            Line& line = m_lines[static_cast<size_t>(i)];
            parse(line);
            if (line.kind == Kind::Key && line.hash == hash && SameName(line.key, trimmedKey))
                found = i;
        }
    }
    if (found >= 0 || !create)
        return found;
    // New keys go below the section's last key or text line, above trailing comments.
    int at = m_sections[s].header + 1;
    // In "[A] k, long, ; end of A, blank" the last content line is long, so the new key lands just
    // above the comment.
    for (int i = at; i < sectionEnd(s); ++i) {
        parse(m_lines[static_cast<size_t>(i)]);
        if (holdsKeyOrText(m_lines[static_cast<size_t>(i)].kind))
            at = i + 1;
    }
    // The new line has no raw text and is marked changed, so SaveToBytes writes it as key=value
    // once SetValue fills in the value.
    Line line;
    line.kind = Kind::Key;
    line.changed = true;
    line.key = trimmedKey;
    line.hash = NameHash(trimmedKey);
    line.ending = kCrLf;
    insertLine(at, std::move(line));
    return at;
}

void TIniItems::insertLine(int index, Line line)
{
    // Headers at or after the insertion point move down one line.
    m_lines.insert(m_lines.begin() + index, std::move(line));
    for (Section& section : m_sections) {
        if (section.header >= index)
            ++section.header;
    }
    m_keyIndexBuilt.assign(m_sections.size(), false);
}

void TIniItems::removeLines(int first, int count)
{
    m_lines.erase(m_lines.begin() + first, m_lines.begin() + first + count);
    for (Section& section : m_sections) {
        // Headers after the first removed line move up by the number of removed lines.
        if (section.header > first)
            section.header -= count;
    }
    m_keyIndexBuilt.assign(m_sections.size(), false);
}

bool TIniItems::Value(QByteArrayView section, QByteArrayView key, QByteArray& value)
{
    const int s = findSection(section, false);
    const int line = s < 0 ? -1 : findKey(s, key, false);
    if (line < 0)
        return false;
    // The stored value comes with any comment; nothing is stripped here.
    value = m_lines[static_cast<size_t>(line)].value;
    return true;
}

bool TIniItems::SetValue(QByteArrayView section, QByteArrayView key, const QByteArray& value, bool stripComments)
{
    const int s = findSection(section, true);
    // The key is looked up without create first, so an existing key is never moved and created
    // marks a newly inserted line.
    int index = findKey(s, key, false);
    const bool created = index < 0;
    if (created)
        index = findKey(s, key, true);
    Line& line = m_lines[static_cast<size_t>(index)];
    QByteArray oldValue = line.value;
    QByteArray comment;
    // The comment is cut to 255 bytes. Its start, found in the old stored value, also serves as
    // the column used below.
    const qsizetype commentAt = stripComments ? CommentStart(oldValue) : -1;
    if (commentAt >= 0) {
        comment = oldValue.mid(commentAt, 255);
        oldValue = Trimmed(QByteArrayView(oldValue).first(commentAt));
    }
    // An unchanged value of an existing key changes nothing and returns false. Example: for old "v
    // ; c" and new "v", the comment is split off and the rest compares equal.
    if (oldValue == value && !created)
        return false;
    if (comment.isEmpty()) {
        line.value = value;
    } else {
        // The comment keeps its column when the new value leaves room for it.
        QByteArray stored = value;
        // Example: old "abcdef ; note" has ';' at 7, so new "z" gets 6 spaces to give "z      ;
        // note". "much longer" against ";c" at 1 gets a single space.
        stored.append(value.size() < commentAt ? commentAt - value.size() : 1, ' ');
        line.value = stored + comment;
    }
    line.changed = true;
    return true;
}

bool TIniItems::DeleteKey(QByteArrayView section, QByteArrayView key)
{
    const int s = findSection(section, false);
    // Only the first matching line goes; a later duplicate of the key is found from then on.
    const int line = s < 0 ? -1 : findKey(s, key, false);
    if (line < 0)
        return false;
    removeLines(line, 1);
    return true;
}

bool TIniItems::EraseSection(QByteArrayView section)
{
    const int s = findSection(section, false);
    if (s < 0)
        return false;
    const int header = m_sections[static_cast<size_t>(s)].header;
    int last = header;
    // Example: in "[A] a=1, blank, ; about B, blank" the last line removed with A is the blank
    // after a=1, so the comment and its blank stay.
    for (int i = header + 1; i < sectionEnd(static_cast<size_t>(s)); ++i) {
        Line& line = m_lines[static_cast<size_t>(i)];
        parse(line);
        // A comment block at the section's end, with its blank lines, belongs to what follows.
        if (holdsKeyOrText(line.kind) || (line.kind == Kind::Blank && m_lines[static_cast<size_t>(i) - 1].kind != Kind::Comment))
            last = i;
    }
    // The section entry goes before removeLines runs, so the shift there adjusts only the
    // remaining headers.
    m_sections.erase(m_sections.begin() + s);
    removeLines(header, last - header + 1);
    // Names are remapped because every later section's position in the list dropped by one.
    rebuildSectionNames();
    return true;
}

QByteArrayList TIniItems::SectionKeys(QByteArrayView section)
{
    QByteArrayList keys;
    const int s = findSection(section, false);
    if (s < 0)
        return keys;
    QSet<QByteArray> seen;
    for (int i = m_sections[static_cast<size_t>(s)].header + 1; i < sectionEnd(static_cast<size_t>(s)); ++i) {
        Line& line = m_lines[static_cast<size_t>(i)];
        parse(line);
        // Each key is listed once, in file order and with its first spelling.
        if (line.kind == Kind::Key && !seen.contains(upper(line.key))) {
            seen.insert(upper(line.key));
            keys.append(line.key);
        }
    }
    return keys;
}

QByteArrayList TIniItems::SectionNames() const
{
    QByteArrayList names;
    QSet<QByteArray> seen;
    for (const Section& section : m_sections) {
        // Each name is listed once, spelled as in its first header, though lookups go to the last
        // one.
        if (seen.contains(section.upperName))
            continue;
        seen.insert(section.upperName);
        const QByteArray& raw = m_lines[static_cast<size_t>(section.header)].raw;
        names.append(raw.mid(1, raw.size() - 2));
    }
    return names;
}

QByteArray TIniItems::SaveToBytes() const
{
    QByteArray out;
    for (const Line& line : m_lines) {
        // Only key lines that were written are rebuilt as key=value; every other line is written
        // back as it was read.
        if (line.kind == Kind::Key && line.changed)
            out += line.key + '=' + line.value;
        else
            out += line.raw;
        // An empty ending, which only a last line without a line end can have, becomes "\r\n".
        out += line.ending.isEmpty() ? kCrLf : line.ending;
    }
    return out;
}

} // namespace qn
