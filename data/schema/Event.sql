-- The event database (database/Event.db): the event log, the schedule and the
-- web login log. Dates are TEXT "YYYY-MM-DD HH:MM:SS" (declared DATETEXT).

-- One row per event: when it happened and its number 1-12.
CREATE TABLE "allevent" (
  "DateANDTime" DATETEXT,
  "type" INTEGER
);

-- One row per scheduled action. "munber" must stay the first column.
CREATE TABLE "schedule" (
  "munber" INTEGER,
  "date" DATETEXT,
  "time" TEXT,
  "event" TEXT,
  "rept" TEXT,
  "note" TEXT
);

-- The largest "munber" schedule ever held: a new row takes the next one, so
-- the number of a deleted row is never handed out again. One row. The
-- program adds the table to a file that lacks it.
CREATE TABLE "schedulenumber" (
  "last" INTEGER
);

-- One row per web login.
CREATE TABLE "HTTPLOG" (
  "Time" DATETEXT,
  "loginIP" TEXT
);
