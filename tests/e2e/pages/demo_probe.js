// Reports what the demo dashboard shows, as a reader of the window sees it:
// first once no call of its list is still waiting for an answer and the
// answers have been painted, then after every change of the page.
window.addEventListener('load', () => {
  const text = (id) => document.getElementById(id).textContent;
  const centre = (id) => {
    const box = document.getElementById(id).getBoundingClientRect();
    return [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)];
  };
  const rows = () => Array.from(document.querySelectorAll('#calls .call'));
  const shown = () => ({
    title: document.title,
    isCorva: text('is-corva'),
    calls: rows().map((row) => ({
      key: row.querySelector('.key').textContent,
      state: row.querySelector('.state').textContent,
      answer: row.querySelector('.answer').textContent,
    })),
    cookieVisits: text('cookie-visits'),
    storageVisits: text('storage-visits'),
    dataFolder: text('data-folder'),
    openResult: text('open-result'),
    dropLog: Array.from(document.querySelectorAll('#drop-log li'), (item) => item.textContent),
    dropZone: document.getElementById('drop-zone').dataset.state,
    at: { openWindow: centre('open-window'), dropZone: centre('drop-zone'), handle: centre('handle') },
  });
  let settled = false;
  let queued = false;
  const check = () => {
    if (!settled) {
      settled = rows().length > 0 && !rows().some((row) => row.dataset.state === 'waiting');
      if (!settled) {
        return;
      }
    }
    if (!queued) {
      queued = true;
      requestAnimationFrame(() => requestAnimationFrame(() => {
        queued = false;
        report('demo', shown());
      }));
    }
  };
  new MutationObserver(check).observe(document.body,
    { subtree: true, attributes: true, childList: true, characterData: true });
  check();
});
