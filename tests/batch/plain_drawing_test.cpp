// Reports whose texts Windows-1252 holds whole draw exactly as the build before the embedded
// fallback fonts and our own PDF writer drew them: every page's drawing operators, as qpdf
// normalises them, equal those kept in plain_drawing.txt. Only the names a file gives its
// fonts and images may differ, so fonts are compared by their base font and the logo as
// "/Image".
//
// The kept pages are the ones that no later change was meant to alter: the register of the
// sample job with its logo has its page 1 only, as its page 2 now opens with a continued
// group's heading.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <map>

#include "../reports/report_fixtures.h"
#include "test_support.h"

namespace qr {
namespace {

// The exports and the options of the jobs the pages were kept from.
const QByteArray kPlainExport =
    "Test ID,Date,Site,Building,Room,Appliance,Brand/Make,Result,Fail Reason/Repair Note,"
    "Re-test Date,Tester Name\n"
    "1,05/03/2024 10:15,Café Rouge, Main Block ,Kitchen,\"Kettle “2L”, 3kW\",Breville™,Pass,,"
    "05/03/2025,Zoë Müller\n"
    "2,05/03/2024,Café Rouge,main block,Kitchen,Fridge ±5°C with a very long description that "
    "wraps onto a second line and a third,Señor €,Fail,Frayed cable – replaced plug…,05/03/2025,"
    "François Núñez\n"
    "3,06/03/2024,Café Rouge,Annex,Office ™,Heater ½ kW,Ærø,PASS,,06/03/2025, Bob Smith \n";

// Each page's drawing operators, by page number from 1.
std::map<int, QString> drawingsOf(const QString& pdf, const QString& scratch) {
    const QString qdf = testing::pdfContent(pdf, scratch);
    // The object each font or image name stands for, by what it is.
    std::map<QString, QString> names;
    static const QRegularExpression resource(QStringLiteral("/((?:F|X|Im)\\d+) (\\d+) 0 R"));
    for (auto it = resource.globalMatch(qdf); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QRegularExpression object(
            QStringLiteral("\n%1 0 obj\n<<(.*?)\n>>").arg(m.captured(2)),
            QRegularExpression::DotMatchesEverythingOption);
        const QString body = object.match(qdf).captured(1);
        const QRegularExpressionMatch base =
            QRegularExpression(QStringLiteral("/BaseFont /(\\S+)")).match(body);
        names[m.captured(1)] = base.hasMatch() ? base.captured(1) : QStringLiteral("Image");
    }
    std::map<int, QString> pages;
    static const QRegularExpression page(
        QStringLiteral("%% Contents for page (\\d+)\n.*?stream\n(.*?)\nendstream"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression name(QStringLiteral("/((?:F|X|Im)\\d+)(?=\\s)"));
    for (auto it = page.globalMatch(qdf); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString content = m.captured(2);
        QString named;
        qsizetype from = 0;
        for (auto n = name.globalMatch(content); n.hasNext();) {
            const QRegularExpressionMatch use = n.next();
            named += content.mid(from, use.capturedStart() - from) + QLatin1Char('/') +
                     names[use.captured(1)];
            from = use.capturedEnd();
        }
        named += content.mid(from);
        // Bytes beyond ASCII (Windows-1252 text) as \xNN, so the kept file is plain text.
        QString out;
        for (QChar c : named) {
            if (c.unicode() < 0x80) {
                out += c;
            } else {
                out +=
                    QStringLiteral("\\x") +
                    QString::number(c.unicode(), 16).toUpper().rightJustified(2, QLatin1Char('0'));
            }
        }
        while (out.endsWith(QLatin1Char('\n'))) out.chop(1);
        pages[m.captured(1).toInt()] = out;
    }
    return pages;
}

// The kept pages, by their heading ("sample Appliance_Register page 1").
std::map<QString, QString> keptPages() {
    std::map<QString, QString> kept;
    QString heading;
    QStringList lines;
    const QString text = QString::fromLatin1(testing::readFile(QStringLiteral(QR_PLAIN_DRAWINGS)));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1String("== "))) {
            if (!heading.isEmpty()) kept[heading] = lines.join(QLatin1Char('\n'));
            heading = line.mid(3);
            lines.clear();
        } else {
            lines << line;
        }
    }
    if (!heading.isEmpty()) {
        while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        kept[heading] = lines.join(QLatin1Char('\n'));
    }
    return kept;
}

class PlainDrawingTest : public testing::IsolatedTest {
protected:
    // Runs the batch command; returns the reports it wrote, by kind ("Totals_Report").
    std::map<QString, QString> reportsOf(const QString& job, const QStringList& args) {
        QProcess process;
        process.start(QStringLiteral(QR_BATCH_EXE),
                      QStringList{"--out", tempPath("out-" + job)} + args);
        EXPECT_TRUE(process.waitForFinished(120000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        std::map<QString, QString> reports;
        static const QRegularExpression kind(QStringLiteral(" - ([A-Za-z_]+)_[-0-9]+\\.pdf$"));
        for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
            const QRegularExpressionMatch m = kind.match(line);
            if (m.hasMatch()) reports[m.captured(1)] = line;
        }
        return reports;
    }
};

TEST_F(PlainDrawingTest, PagesDrawExactlyAsBeforeTheFallbackFonts) {
    testing::writeFile(tempPath("plain.csv"), kPlainExport);
    const std::map<QString, std::map<QString, QString>> jobs{
        {"sample",
         reportsOf("sample", {"--site-name", "Riverside Campus", "--site-address", "1 River Road",
                              "--company-name", "Sparky Testing Ltd", "--company-phone",
                              "0800 123 456", "--company-email", "office@sparky.example", "--logo",
                              QR_LOGO_PNG, QR_SAMPLE_CSV})},
        {"plain", reportsOf("plain", {"--site-name", "Café Rouge", "--company-name",
                                      "Señor Testing Ltd", tempPath("plain.csv")})},
    };
    const std::map<QString, QString> kept = keptPages();
    ASSERT_EQ(kept.size(), 9u);
    std::map<QString, std::map<int, QString>> drawn;  // by file
    // A change meant to alter these pages keeps the new ones: the test run with
    // QR_KEEP_PLAIN_DRAWINGS naming a file writes them there, in the kept file's form.
    QByteArray keep = qgetenv("QR_KEEP_PLAIN_DRAWINGS");
    QString current;
    for (const auto& [heading, want] : kept) {
        SCOPED_TRACE(heading.toStdString());
        const QStringList words = heading.split(QLatin1Char(' '));  // job, kind, "page", n
        ASSERT_EQ(words.size(), 4);
        const auto& reports = jobs.at(words[0]);
        ASSERT_TRUE(reports.count(words[1]));
        const QString& file = reports.at(words[1]);
        if (!drawn.count(file)) drawn[file] = drawingsOf(file, tempPath("scratch.pdf"));
        const QString page = drawn[file][words[3].toInt()];
        current += QStringLiteral("== ") + heading + QLatin1Char('\n') + page + QLatin1Char('\n');
        const QStringList got = page.split(QLatin1Char('\n'));
        const QStringList wanted = want.split(QLatin1Char('\n'));
        // The first line that differs, rather than two pages of operators.
        qsizetype i = 0;
        while (i < got.size() && i < wanted.size() && got[i] == wanted[i]) ++i;
        EXPECT_EQ(got.value(i), wanted.value(i)) << "operator line " << i + 1;
        EXPECT_EQ(got.size(), wanted.size());
    }
    if (!keep.isEmpty()) {
        const QString text =
            QString::fromLatin1(testing::readFile(QStringLiteral(QR_PLAIN_DRAWINGS)));
        QString head;
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            if (!line.startsWith(QLatin1Char('#'))) break;
            head += line + QLatin1Char('\n');
        }
        testing::writeFile(QString::fromLocal8Bit(keep), (head + current).toLatin1());
    }
}

}  // namespace
}  // namespace qr
