/*
 * Prepares expected report text for comparison and brackets a test with the program's connection
 * to its database.
 */
#include "clinic/testing/connectedtest.h"

#include "clinic/core/modMain.h"
#include "common/childregister.h"
#include "common/connect.h"

#include <QFile>
#include <QUrl>

namespace clinic::testing {

QString goldenReport(const QString& relativePath) {
    QFile f(testsupport::sourceRoot() + QLatin1Char('/') + relativePath);
    // A non-fatal check, as ASSERT needs a void function; an unopened file goes on as empty text.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << relativePath.toStdString();
    QString text = QString::fromUtf8(f.readAll());
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text.replace(QStringLiteral("{photos}"),
                        QUrl::fromLocalFile(common::photoFolder()).toString(QUrl::FullyEncoded));
}

void ConnectedTest::SetUp() {
    DatabaseTest::SetUp();
    clinic::resetState();
    common::connectDatabase(QStringLiteral("vanto"));
    ASSERT_TRUE(clinic::state().dbConnection.isOpen());
}

void ConnectedTest::TearDown() {
    // Reset before the base teardown, in reverse of the order in SetUp.
    clinic::resetState();
    DatabaseTest::TearDown();
}

}  // namespace clinic::testing
