#pragma once
// The text of a settings file as the user keeps it: the lines Vorlix does not
// own (comments, blank lines, other sections and keys, their bytes and line
// endings) stay exactly as they are; a key of its own is changed on its own
// line or added at the end of its section.
//
// The lines read: "[section]", "key=value" (white space around either
// trimmed), comments starting with ";" or "#"; anything else is passed over.
// Keys and values are written as they are; only a backslash, control
// characters and white space at either end are escaped (\\, \r, \n, \t,
// \xHH, \uHHHH), and unknown escapes keep their backslash.

#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

namespace vorlix {

class IniText {
  public:
    explicit IniText(const QByteArray& bytes = {});

    // The value of key in section; the last one when it is there twice.
    std::optional<QString> value(const QString& section, const QString& key) const;
    // Changes the line value() reads, or adds one after the last setting of
    // the section's last block (a new block at the end when there is none).
    void set(const QString& section, const QString& key, const QString& text);

    QByteArray bytes() const;

  private:
    struct Line {
        QByteArray text; // without its ending
        QByteArray end;  // "\n", "\r\n" or "" for a last line without one
    };
    enum class Kind { Other, Section, Setting };
    struct Parsed {
        Kind kind = Kind::Other;
        QString name; // the section's, or the setting's key
        QString value;
    };
    Parsed parse(std::size_t i) const;
    std::optional<std::size_t> find(const QString& section, const QString& key) const;
    QByteArray newline() const;

    std::vector<Line> lines_;
};

// The escaping of keys and values in the file.
QString iniEscaped(const QString& s, bool isKey);
QString iniUnescaped(QStringView s);

} // namespace vorlix
