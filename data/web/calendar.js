// The month calendars' script: the month shown (the page's year and month),
// the month navigation, and the post of a clicked day.
function shownMonth() {
  return {
    year: Number(document.getElementById("year").textContent),
    month: Number(document.getElementById("month").textContent)
  };
}

// Puts "y/m" of the month `step` months from the shown one into the form's
// field T1.
function goMonth(form, step) {
  var shown = shownMonth();
  var year = shown.year, month = shown.month + step;
  if (month < 1) {
    month = 12;
    year -= 1;
  } else if (month > 12) {
    month = 1;
    year += 1;
  }
  form.elements["T1"].value = year + "/" + month;
  return true;
}

// Posts T1 = "y/m/d" and `more` with the form "day-form".
function postDay(day, more) {
  var shown = shownMonth();
  var form = document.getElementById("day-form");
  form.elements["T1"].value = shown.year + "/" + shown.month + "/" + day + more;
  form.submit();
}
