/*
 * Keeps each target's commands in two tables and walks a route of targets to use them.
 * QueryCommand lets the first matching update handler along the route fill a CommandState;
 * RouteCommand starts with that query and, only when the command stays enabled, offers the id to
 * the targets in turn until one runs it.
 */
#include "platform/CommandTarget.h"

#include <algorithm>

namespace platform {
namespace {

template <class Entry, class Fn>
void Put(std::vector<Entry>& table, int first, int last, Fn fn) {
  if (first > last) std::swap(first, last);
  for (Entry& e : table) {
    // Only an entry with the same bounds is replaced. Other overlaps are appended, and Find takes
    // the earliest match, so a range 34100 to 34169 mapped first still gets 34105 after a later
    // MapCommand for 34105.
    if (e.first == first && e.last == last) {
      e.run = std::move(fn);
      return;
    }
  }
  table.push_back(Entry{first, last, std::move(fn)});
}

template <class Entry>
const Entry* Find(const std::vector<Entry>& table, int id) {
  for (const Entry& e : table)
    if (id >= e.first && id <= e.last) return &e;
  return nullptr;
}

}  // namespace

// Other targets hold this cell only weakly, so their links to this one expire when it is
// destroyed.
CommandTarget::CommandTarget() : self_(std::make_shared<CommandTarget*>(this)) {}
CommandTarget::~CommandTarget() = default;

void CommandTarget::MapCommand(int id, std::function<void()> handler) {
  Put(handlers_, id, id, [h = std::move(handler)](int) { h(); });
}

void CommandTarget::MapCommandRange(int first, int last, std::function<void(int)> handler) {
  Put(handlers_, first, last, std::move(handler));
}

void CommandTarget::MapUpdate(int id, std::function<void(CommandState&)> update) {
  Put(updates_, id, id, std::move(update));
}

void CommandTarget::MapUpdateRange(int first, int last, std::function<void(CommandState&)> update) {
  Put(updates_, first, last, std::move(update));
}

void CommandTarget::SetNextTarget(CommandTarget* next) {
  next_ = next ? std::weak_ptr<CommandTarget*>(next->self_) : std::weak_ptr<CommandTarget*>();
}

CommandTarget* CommandTarget::NextTarget() const {
  std::shared_ptr<CommandTarget*> next = next_.lock();
  return next ? *next : nullptr;
}

std::vector<CommandTarget*> CommandTarget::Route() {
  std::vector<CommandTarget*> route;
  // Searching the targets already listed ends a cycle: with the application linked back to the
  // view, the walk stops on meeting the view again.
  for (CommandTarget* t = this; t && std::find(route.begin(), route.end(), t) == route.end(); t = t->NextTarget())
    route.push_back(t);
  return route;
}

bool CommandTarget::HasHandler(int id) const { return Find(handlers_, id) != nullptr; }
bool CommandTarget::HasUpdate(int id) const { return Find(updates_, id) != nullptr; }

bool CommandTarget::RunHandler(int id) {
  const Handler* h = Find(handlers_, id);
  if (!h) return false;
  // A copy: the handler may change this target's tables while it runs.
  std::function<void(int)> run = h->run;
  run(id);
  return true;
}

bool CommandTarget::RunUpdate(CommandState& state) {
  const Update* u = Find(updates_, state.Id());
  if (!u) return false;
  std::function<void(CommandState&)> run = u->run;
  run(state);
  return true;
}

CommandState QueryCommand(CommandTarget& start, int id) {
  CommandState state(id);
  std::vector<CommandTarget*> route = start.Route();
  for (CommandTarget* t : route) {
    if (t->RunUpdate(state)) {
      state.updated_ = true;
      break;
    }
  }
  // The update handler may have changed the route (closed the document, say): look again.
  route = start.Route();
  state.handled_ = std::any_of(route.begin(), route.end(), [id](CommandTarget* t) { return t->HasHandler(id); });
  return state;
}

CommandResult RouteCommand(CommandTarget& start, int id) {
  CommandState state = QueryCommand(start, id);
  if (!state.Enabled()) return CommandResult::Disabled;
  // The first handler to run ends the loop at once, so targets it destroyed are not touched
  // through the plain pointers left in the route.
  for (CommandTarget* t : start.Route())
    if (t->RunHandler(id)) return CommandResult::Ran;
  return CommandResult::Unhandled;
}

}  // namespace platform
