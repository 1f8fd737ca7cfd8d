#pragma once
// Recording stand-ins for the outside programs: small shell scripts that note
// when they ran, in which folder and with which arguments.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

namespace standin {

struct Run {
    qint64 startNs = 0;
    qint64 endNs = 0;
    QString cwd;
    QStringList args;
};

// Writes an executable script at dir/name. It appends its record to log and
// runs body (shell text, may use "$1"...) between its start and end notes.
inline QString write(const QString& dir, const QString& name, const QString& log,
                     const QString& body = {}) {
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    const QString text = QStringLiteral("#!/bin/sh\n"
                                        "PATH=/usr/bin:/bin; export PATH\n"
                                        "{\n"
                                        "  printf 'start %s\\n' \"$(date +%s%N)\"\n"
                                        "  printf 'cwd %s\\n' \"$(pwd -P)\"\n"
                                        "  for a in \"$@\"; do printf 'arg %s\\n' \"$a\"; done\n"
                                        "} >> '%1'\n"
                                        "( %2 )\n"
                                        "rc=$?\n"
                                        "printf 'end %s\\n' \"$(date +%s%N)\" >> '%1'\n"
                                        "exit $rc\n")
                             .arg(log, body.isEmpty() ? QStringLiteral("true") : body);
    f.write(text.toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

inline QList<Run> read(const QString& log) {
    QList<Run> runs;
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly)) return runs;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QString key = line.section(QLatin1Char(' '), 0, 0);
        const QString value = line.section(QLatin1Char(' '), 1);
        if (key == QLatin1String("start")) {
            runs.append(Run{});
            runs.back().startNs = value.toLongLong();
        } else if (runs.isEmpty()) {
            continue;
        } else if (key == QLatin1String("cwd")) {
            runs.back().cwd = value;
        } else if (key == QLatin1String("arg")) {
            runs.back().args << value;
        } else if (key == QLatin1String("end")) {
            runs.back().endNs = value.toLongLong();
        }
    }
    return runs;
}

// Whether a process of that id still runs (a zombie has ended). Linux only.
inline bool running(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !f.open(QIODevice::ReadOnly)) return false;
    const QByteArray stat = f.readAll();
    const qsizetype paren = stat.lastIndexOf(')');
    return paren >= 0 && paren + 2 < stat.size() && stat.at(paren + 2) != 'Z';
}

// The number a stand-in wrote into a file (as with: echo $! > FILE).
inline qint64 numberIn(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

} // namespace standin
