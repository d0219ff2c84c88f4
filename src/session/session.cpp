#include "session/session.h"

namespace vd::session {

Session session_from_plan(const kept::Last& plan) {
    Session s;
    s.weather = plan.weather.value_or(s.weather);
    s.minutes = plan.minutes.value_or(s.minutes);
    s.hour = plan.hour.value_or(s.hour);
    s.ambient_c = plan.ambient_c.value_or(s.ambient_c);
    s.grip = plan.grip.value_or(s.grip);
    s.laps = plan.laps.value_or(s.laps);
    s.opponents = plan.opponents.value_or(s.opponents);
    s.ai_level = plan.ai_level.value_or(s.ai_level);
    s.start = plan.start.value_or(s.start);
    s.practice_minutes = plan.practice_minutes.value_or(s.practice_minutes);
    s.qualifying_minutes = plan.qualifying_minutes.value_or(s.qualifying_minutes);
    s.penalties = plan.penalties.value_or(s.penalties);
    s.field = plan.field.value_or(s.field);
    s.kind = plan.kind.value_or(s.kind);
    return s;
}

}  // namespace vd::session
