#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

namespace common {

// The click forwarder bound to one page element: a click on the element calls
// the host window's dispatcher, by name, with the element's id.
class clsForward : public QObject {
    Q_OBJECT
public:
    explicit clsForward(QObject* parent = nullptr) : QObject(parent) {}

    void Set_Destination(QObject* oInObject, const QString& sInMethod, const QString& m_tagID);
    // Does nothing until Set_Destination has run.
    void My_Default_Method();

    const QString& elementId() const { return tagId_; }

private:
    QPointer<QObject> target_;
    QString method_;
    bool bound_ = false;
    QString tagId_;
};

}  // namespace common
