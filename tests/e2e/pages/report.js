// Sends what the page sees to the test harness.
function report(kind, data) {
  const body = JSON.stringify(Object.assign({ kind }, data || {}));
  return fetch('/report', { method: 'POST', body, headers: { 'Content-Type': 'application/json' } });
}
