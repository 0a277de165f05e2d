#include "testsupport/seentable.h"

#include <cstdio>
#include <utility>

namespace testsupport {

namespace {

QString cell(QString text) {
    const bool quote = text.isEmpty() || text.front().isSpace() || text.back().isSpace();
    text.replace(u'|', QStringLiteral("\\|")).replace(u'\n', QStringLiteral("\\n"));
    return quote ? u'"' + text + u'"' : text;
}

QString row(const QStringList& cells) {
    QStringList out;
    for (const QString& c : cells)
        out << cell(c);
    return QStringLiteral("| ") + out.join(QStringLiteral(" | ")) + QStringLiteral(" |");
}

}  // namespace

SeenTable::SeenTable(QString title, QStringList headers) : title_(std::move(title)), headers_(std::move(headers)) {}

SeenTable::~SeenTable() {
    const QByteArray text = lines().join(u'\n').toUtf8() + "\n\n";
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}

void SeenTable::add(const QStringList& cells) { rows_.push_back(cells); }

QStringList SeenTable::lines() const {
    QStringList out{title_, row(headers_)};
    QStringList rule;
    for (qsizetype i = 0; i < headers_.size(); ++i)
        rule << QStringLiteral("---");
    out << QStringLiteral("|") + rule.join(u'|') + QStringLiteral("|");
    for (const QStringList& r : rows_)
        out << row(r);
    return out;
}

}  // namespace testsupport
