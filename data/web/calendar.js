// The month calendars' script: the month shown (the page's year and month),
// the month navigation, and the post of a clicked day.
function shownMonth() {
  return {
    year: Number(document.getElementById("year").textContent),
    month: Number(document.getElementById("month").textContent)
  };
}

// The first and the last month the server shows: years 100 to 9999.
var FirstYear = 100, LastYear = 9999;

// The month `step` months from the shown one, or null past the calendar's
// ends.
function monthAfter(step) {
  var shown = shownMonth();
  var count = shown.year * 12 + shown.month - 1 + step;
  var to = { year: Math.floor(count / 12), month: count % 12 + 1 };
  return to.year < FirstYear || to.year > LastYear ? null : to;
}

// Puts "y/m" of the month `step` months from the shown one into the form's
// field T1; nothing is posted past the calendar's ends.
function goMonth(form, step) {
  var to = monthAfter(step);
  if (to === null)
    return false;
  form.elements["T1"].value = to.year + "/" + to.month;
  return true;
}

// The last month offers no next month, the first no previous one.
window.addEventListener("DOMContentLoaded", function () {
  var ends = { "prev-month": -1, "next-month": 1 };
  for (var id in ends) {
    var button = document.getElementById(id);
    if (button && monthAfter(ends[id]) === null)
      button.hidden = true;
  }
});

// Posts T1 = "y/m/d" and `more` with the form "day-form".
function postDay(day, more) {
  var shown = shownMonth();
  var form = document.getElementById("day-form");
  form.elements["T1"].value = shown.year + "/" + shown.month + "/" + day + more;
  form.submit();
}
