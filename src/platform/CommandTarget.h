#pragma once
// Commands by number. Every object that handles commands (view, document, frame, application)
// is a CommandTarget with a table of handlers and a table of update handlers. A command travels
// along a route of targets, normally the view, the document, the frame and the application in
// that order; the first target that has an update handler for it decides whether it is enabled,
// and a disabled command is dropped before any handler sees it, whichever way it came (key,
// control, menu or a posted message). The first target that has a handler runs it.
//
// Nothing here needs a window system; posting, keys and controls are in platform/qt/Commands.h.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class CommandState;
class CommandTarget;

enum class CommandResult {
  Ran,       // a handler ran
  Disabled,  // an update handler disabled it; nothing ran
  Unhandled  // no target along the route has a handler
};

// Runs the update handlers along the route of start; the state says what a menu would show.
CommandState QueryCommand(CommandTarget& start, int id);

// Delivers a command now: the update handler first, then the handler, when the command is enabled.
CommandResult RouteCommand(CommandTarget& start, int id);

// What update handlers say about a command: enabled (the default when nobody says otherwise),
// its check mark and its caption.
class CommandState {
 public:
  explicit CommandState(int id) : id_(id) {}
  int Id() const { return id_; }

  void Enable(bool on = true) { enabled_ = on; }
  void SetCheck(int check = 1) { check_ = check; }  // 0 clear, 1 checked, 2 indeterminate
  void SetText(std::string text) { text_ = std::move(text); }

  bool Enabled() const { return enabled_; }
  std::optional<int> Check() const { return check_; }
  const std::optional<std::string>& Text() const { return text_; }
  // Whether some target along the route has an update handler / a handler for the command.
  bool Updated() const { return updated_; }
  bool Handled() const { return handled_; }

 private:
  friend CommandState QueryCommand(CommandTarget&, int);
  int id_;
  bool enabled_ = true;
  std::optional<int> check_;
  std::optional<std::string> text_;
  bool updated_ = false;
  bool handled_ = false;
};

class CommandTarget {
 public:
  CommandTarget();
  virtual ~CommandTarget();
  CommandTarget(const CommandTarget&) = delete;
  CommandTarget& operator=(const CommandTarget&) = delete;

  void MapCommand(int id, std::function<void()> handler);
  void MapCommandRange(int first, int last, std::function<void(int id)> handler);
  void MapUpdate(int id, std::function<void(CommandState&)> update);
  void MapUpdateRange(int first, int last, std::function<void(CommandState&)> update);

  // The target a command goes on to when this one has no entry for it. The link does not keep
  // the next target alive: a destroyed target simply ends the route.
  void SetNextTarget(CommandTarget* next);
  CommandTarget* NextTarget() const;

  // The targets a command sent to this one visits, in order, each once: by default this one and
  // the chain of next targets. A frame overrides it to start at its active view.
  virtual std::vector<CommandTarget*> Route();

  bool HasHandler(int id) const;
  bool HasUpdate(int id) const;
  // This target's own tables only; false when it has no entry for the id.
  bool RunHandler(int id);
  bool RunUpdate(CommandState& state);

 private:
  struct Handler {
    int first, last;
    std::function<void(int)> run;
  };
  struct Update {
    int first, last;
    std::function<void(CommandState&)> run;
  };
  std::vector<Handler> handlers_;
  std::vector<Update> updates_;
  std::shared_ptr<CommandTarget*> self_;
  std::weak_ptr<CommandTarget*> next_;
};

}  // namespace platform
