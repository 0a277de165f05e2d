#pragma once
#include <QObject>
#include <QString>

namespace platform::browser_detail {

// The object the bridge calls over the channel. It only hands the message on
// through a queued connection, so that no click is ever handled inside the
// channel's own callback.
class BridgeHost : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE void elementClicked(const QString& message) { emit messageArrived(message); }

signals:
    void messageArrived(const QString& message);
};

}  // namespace platform::browser_detail
