#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>

#include <cstdint>
#include <vector>

namespace qn {

// The line store of an INI file: every line of the file as it was read, with its own line
// end, so that a save rewrites only the lines whose value changed. Lines are parsed on first
// use. Texts are the file's bytes (Windows-1252); names compare without regard to case
// through the ANSI upper-case mapping.
class TIniItems {
public:
    enum class Kind : uint8_t { Key = 0, Plain = 1, Unparsed = 2, Section = 3, Comment = 4, Blank = 5 };

    // Splits at CR LF, lone CR or lone LF; a zero byte ends the text.
    void LoadFromBytes(const QByteArray& text);
    // Untouched lines as read; changed key lines as key=value; every line ends as it did,
    // a line without an end (or a new one) with CR LF.
    QByteArray SaveToBytes() const;
    void Clear();
    int LineCount() const { return static_cast<int>(m_lines.size()); }

    // ReadString without default handling: false when the section or key is missing.
    bool Value(QByteArrayView section, QByteArrayView key, QByteArray& value);
    // Stores the value, creating section and key as needed; true when the file changed.
    // With stripComments a ";" comment after the old value is kept in its column.
    bool SetValue(QByteArrayView section, QByteArrayView key, const QByteArray& value, bool stripComments);
    bool DeleteKey(QByteArrayView section, QByteArrayView key);
    bool EraseSection(QByteArrayView section);
    // Key names of the section (each once, as first written) and section names (each once).
    QByteArrayList SectionKeys(QByteArrayView section);
    QByteArrayList SectionNames() const;

    static uint32_t NameHash(QByteArrayView name);
    static bool SameName(QByteArrayView a, QByteArrayView b);
    // The value before a ";" that stands outside double quotes, trimmed; -1 when none.
    static qsizetype CommentStart(QByteArrayView value);
    // A stored value as a read with comments stripped gives it: cut before its comment, trimmed.
    static QByteArray WithoutComment(const QByteArray& value);
    static QByteArray Trimmed(QByteArrayView text);

private:
    struct Line {
        Kind kind = Kind::Unparsed;
        bool changed = false;
        uint32_t hash = 0;
        QByteArray raw;    // the text as read (for headers and comments also the name)
        QByteArray ending; // as read; empty for the last line without an end
        QByteArray key;    // Kind::Key
        QByteArray value;  // Kind::Key
    };
    struct Section {
        QByteArray upperName;
        int header; // line index of "[name]"
    };

    void appendLine(QByteArray text, QByteArray ending);
    void parse(Line& line);
    int sectionEnd(size_t section) const; // one past its last line
    int findSection(QByteArrayView name, bool create);
    int findKey(int section, QByteArrayView key, bool create);
    void insertLine(int index, Line line);
    void removeLines(int first, int count);
    void rebuildSectionNames();
    void useKeyIndexIfLarge();
    const QHash<QByteArray, int>& keyIndex(int section);

    std::vector<Line> m_lines;
    std::vector<Section> m_sections; // in file order
    QHash<QByteArray, int> m_lastSectionByName;
    bool m_useKeyIndex = false;
    std::vector<QHash<QByteArray, int>> m_keyIndexes; // per section; emptied on every move
    std::vector<bool> m_keyIndexBuilt;
};

} // namespace qn
