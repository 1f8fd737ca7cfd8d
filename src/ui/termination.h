#pragma once
// Turns the session's request to end the program (SIGTERM, SIGINT, SIGHUP) into
// an ordinary signal on the event loop, so that the window closes as usual and
// shut-down runs.

#include <QObject>

class QSocketNotifier;

namespace vorlix::ui {

class TerminationNotice : public QObject {
    Q_OBJECT
  public:
    explicit TerminationNotice(QObject* parent = nullptr);
    ~TerminationNotice() override;

  signals:
    void requested();

  private:
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace vorlix::ui
