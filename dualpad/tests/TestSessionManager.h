#pragma once

#include <QList>
#include <QObject>
#include <QString>

struct _IceConn;
struct _IceListenObj;
struct _SmsConn;

// A session manager of the X session protocol for tests, on the local transport only: a client
// started with address() in SESSION_MANAGER registers with it, and the test then asks it to save
// itself as a logout does and reads what it answered. ICE is served from the Qt event loop.
class TestSessionManager : public QObject {
    Q_OBJECT

public:
    TestSessionManager();
    ~TestSessionManager() override;

    // Listens; false (with the reason in error()) where it cannot.
    bool listen();
    QString address() const { return address_; }
    QString error() const { return error_; }
    bool hasClient() const { return record_.client != nullptr; }

    // A logout's request: save both the session state and the user's data, shutting down.
    void askToSave(bool interactionAllowed);
    void die();

    // What the client answered to the last request.
    bool askedToInteract() const { return record_.askedToInteract; }
    bool interactionDone() const { return record_.interactionDone; }
    bool cancelledShutdown() const { return record_.cancelledShutdown; }
    bool savedYourself() const { return record_.savedYourself; }
    bool saveSucceeded() const { return record_.saveSucceeded; }

    // What the protocol's callbacks record.
    struct Record {
        _SmsConn *client = nullptr;
        bool askedToInteract = false;
        bool interactionDone = false;
        bool cancelledShutdown = false;
        bool savedYourself = false;
        bool saveSucceeded = false;
    };

private:
    void acceptConnection(_IceListenObj *listener);
    void watchConnection(_IceConn *connection);

    int listenerCount_ = 0;
    _IceListenObj **listeners_ = nullptr;
    QList<_IceConn *> connections_;
    QString address_;
    QString error_;
    Record record_;
};
