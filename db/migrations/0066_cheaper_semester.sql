-- The current semester without repeated work. F_STUD_SEM, a plain
-- expression, read each period code's year (a regular expression) and kind
-- six times over through PER_INDEX: several times the cost of reading each
-- once, paid by the course list's facts and by every declaration a student
-- inserts (its eligibility check). The answers are the same.
SET search_path = dt, public;
SET ROLE velmora_owner;

-- The rule of PER_INDEX, with each code's year and kind read once.
CREATE OR REPLACE FUNCTION dt.f_stud_sem(p_entry text, p_exkatat numeric, p_period text, p_dept text,
                                         p_examanast numeric) RETURNS integer
  LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
  AS $$
DECLARE
  calendar     boolean := dt.is_calendar_dept(p_dept);
  entry_year   integer := dt.per_year(p_entry);
  entry_kind   integer := dt.per_kind(p_entry);
  period_year  integer := dt.per_year(p_period);
  period_kind  integer := dt.per_kind(p_period);
  entry_index  integer;
  period_index integer;
BEGIN
  IF entry_year IS NULL OR entry_kind = 0 OR period_year IS NULL OR period_kind = 0 THEN
    RETURN NULL;
  END IF;
  IF calendar THEN
    entry_index := entry_year * 3 + entry_kind - 1;
    period_index := period_year * 3 + period_kind - 1;
  ELSE
    entry_index := entry_year * 2 + least(entry_kind, 2) - 1;
    period_index := period_year * 2 + least(period_kind, 2) - 1;
  END IF;
  RETURN greatest(1, period_index - entry_index + 1 + coalesce(p_exkatat, 0)::int - coalesce(p_examanast, 0)::int);
END
$$;

RESET ROLE;
