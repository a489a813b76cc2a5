/*
 * Plays the session manager's side of the X session protocol inside a test process. listen() must
 * succeed first: it hands SMlib the address of record_ and puts a socket notifier on each local
 * listener. The event loop then carries everything: a notifier accepts a connection, a second one
 * feeds its messages to ICE, and ICE calls acceptClient and the callbacks it installs, which write
 * what the client did into record_. Requests go the other way through record_.client, which is set
 * once the client registers, so a test has to let events run before it asks and again before it
 * reads the answers.
 */
#include "TestSessionManager.h"

#include <QSocketNotifier>
#include <QStringList>

#include <csignal>
#include <cstdlib>

// After Qt's headers: the X headers define names such as Status as macros.
#include <X11/SM/SMlib.h>

namespace {

// Clients come from this machine's own socket only, and bring no authentication data.
Bool acceptAnyHost(char *) {
    return True;
}

// Valid only for the pointer given to SmsInitialize, which acceptClient passes on as manager_data
// to the callbacks.
TestSessionManager::Record *recordOf(SmPointer pointer) {
    return static_cast<TestSessionManager::Record *>(pointer);
}

Status acceptClient(SmsConn client, SmPointer record, unsigned long *mask, SmsCallbacks *callbacks,
                    char **failureReason);

} // namespace

TestSessionManager::TestSessionManager() {
    // A client that went away is no reason for the test to end (ICE's own handler exits).
    std::signal(SIGPIPE, SIG_IGN);
    // Returning from this handler lets IceProcessMessages report the I/O error to watchConnection.
    // Both settings hold for the whole process.
    IceSetIOErrorHandler([](IceConn) {});
}

TestSessionManager::~TestSessionManager() {
    // The session layer sits on an ICE connection, so it is released before the connections are
    // closed.
    if (record_.client)
        SmsCleanUp(record_.client);
    for (IceConn connection : std::as_const(connections_))
        IceCloseConnection(connection);
    if (listeners_)
        IceFreeListenObjs(listenerCount_, listeners_);
}

bool TestSessionManager::listen() {
    char reason[256] = {};
    if (!SmsInitialize("dualpad-test", "1", acceptClient, &record_, acceptAnyHost, sizeof reason,
                       reason)) {
        error_ = QString::fromLocal8Bit(reason);
        return false;
    }
    if (!IceListenForConnections(&listenerCount_, &listeners_, sizeof reason, reason)) {
        error_ = QString::fromLocal8Bit(reason);
        return false;
    }
    QStringList local;
    for (int index = 0; index < listenerCount_; ++index) {
        IceListenObj listener = listeners_[index];
        // Set so that ICE admits a client that brings no authentication data.
        IceSetHostBasedAuthProc(listener, acceptAnyHost);
        char *id = IceGetListenConnectionString(listener);
        const QString address = QString::fromLatin1(id);
        std::free(id);
        // An address such as tcp/host:4000 is passed over: it gets no notifier, so nothing is
        // accepted there, and it is not in address().
        if (!address.startsWith(u"local/") && !address.startsWith(u"unix/"))
            continue;
        local << address;
        auto *notifier = new QSocketNotifier(IceGetListenConnectionNumber(listener),
                                             QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this,
                [this, listener] { acceptConnection(listener); });
    }
    // SESSION_MANAGER takes a comma-separated list, from which the client picks an address it can
    // reach.
    address_ = local.join(u',');
    if (address_.isEmpty())
        error_ = QStringLiteral("no local transport to listen on");
    return !address_.isEmpty();
}

void TestSessionManager::acceptConnection(IceListenObj listener) {
    IceAcceptStatus status;
    // The handshake is not finished here; the messages read in watchConnection complete it.
    IceConn connection = IceAcceptConnection(listener, &status);
    if (connection && status == IceAcceptSuccess)
        watchConnection(connection);
}

void TestSessionManager::watchConnection(IceConn connection) {
    connections_.append(connection);
    auto *notifier =
        new QSocketNotifier(IceConnectionNumber(connection), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, notifier, connection] {
        if (IceProcessMessages(connection, nullptr, nullptr) == IceProcessMessagesIOError) {
            // The notifier is disabled before its descriptor closes, and deleted later because
            // this runs inside its own signal. Taking the connection off the list keeps the
            // destructor from closing it twice.
            notifier->setEnabled(false);
            notifier->deleteLater();
            connections_.removeOne(connection);
            IceCloseConnection(connection);
        }
    });
}

void TestSessionManager::askToSave(bool interactionAllowed) {
    // Clears the answers to the last request but keeps the client, which must already have
    // registered.
    record_ = Record{record_.client};
    SmsSaveYourself(record_.client, SmSaveBoth, True,
                    interactionAllowed ? SmInteractStyleAny : SmInteractStyleNone, False);
}

void TestSessionManager::die() {
    SmsDie(record_.client);
}

namespace {

Status acceptClient(SmsConn, SmPointer manager, unsigned long *mask, SmsCallbacks *callbacks,
                    char **) {
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
            SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
            SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
    callbacks->register_client.manager_data = manager;
    callbacks->register_client.callback = [](SmsConn connection, SmPointer data, char *) {
        // There is one slot: a client that registers later replaces the earlier one in the record.
        recordOf(data)->client = connection;
        char *id = SmsGenerateClientID(connection);
        const Status replied = SmsRegisterClientReply(connection, id); // keeps a copy
        std::free(id);
        return replied;
    };
    callbacks->interact_request.manager_data = manager;
    callbacks->interact_request.callback = [](SmsConn connection, SmPointer data, int) {
        recordOf(data)->askedToInteract = true;
        // Granted at once, as there is no queue of other clients wanting to interact.
        SmsInteract(connection);
    };
    callbacks->interact_done.manager_data = manager;
    callbacks->interact_done.callback = [](SmsConn, SmPointer data, Bool cancelShutdown) {
        recordOf(data)->interactionDone = true;
        // The cancellation is only recorded; nothing is sent back to the client.
        recordOf(data)->cancelledShutdown = cancelShutdown;
    };
    callbacks->save_yourself_request.manager_data = manager;
    callbacks->save_yourself_request.callback = [](SmsConn, SmPointer, int, Bool, int, Bool, Bool) {
    };
    callbacks->save_yourself_phase2_request.manager_data = manager;
    callbacks->save_yourself_phase2_request.callback = [](SmsConn connection, SmPointer) {
        SmsSaveYourselfPhase2(connection);
    };
    callbacks->save_yourself_done.manager_data = manager;
    callbacks->save_yourself_done.callback = [](SmsConn, SmPointer data, Bool success) {
        // Says that the client finished, not that it succeeded: a failed save leaves savedYourself
        // true and saveSucceeded false.
        recordOf(data)->savedYourself = true;
        recordOf(data)->saveSucceeded = success;
    };
    callbacks->close_connection.manager_data = manager;
    callbacks->close_connection.callback = [](SmsConn connection, SmPointer data, int count,
                                              char **reasons) {
        SmFreeReasons(count, reasons);
        // Forgotten before the clean-up frees it, so that the destructor does not release it
        // again; the close of some other client leaves the record alone.
        if (recordOf(data)->client == connection)
            recordOf(data)->client = nullptr;
        SmsCleanUp(connection);
    };
    callbacks->set_properties.manager_data = manager;
    callbacks->set_properties.callback = [](SmsConn, SmPointer, int count, SmProp **properties) {
        // The callback owns the properties and their array; neither is kept, which is why
        // get_properties answers with none.
        for (int index = 0; index < count; ++index)
            SmFreeProperty(properties[index]);
        std::free(properties);
    };
    callbacks->delete_properties.manager_data = manager;
    callbacks->delete_properties.callback = [](SmsConn, SmPointer, int count, char **names) {
        for (int index = 0; index < count; ++index)
            std::free(names[index]);
        std::free(names);
    };
    callbacks->get_properties.manager_data = manager;
    callbacks->get_properties.callback = [](SmsConn connection, SmPointer) {
        SmsReturnProperties(connection, 0, nullptr);
    };
    // Nonzero accepts the client.
    return 1;
}

} // namespace
