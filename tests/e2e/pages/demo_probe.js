// Reports what the demo dashboard shows, as a reader of the window sees it,
// once no call of its list is still waiting for an answer.
window.addEventListener('load', () => {
  const text = (id) => document.getElementById(id).textContent;
  const check = () => {
    const rows = Array.from(document.querySelectorAll('#calls .call'));
    if (rows.length === 0 || rows.some((row) => row.dataset.state === 'waiting')) {
      return false;
    }
    report('demo', {
      title: document.title,
      isCorva: text('is-corva'),
      calls: rows.map((row) => ({
        key: row.querySelector('.key').textContent,
        state: row.querySelector('.state').textContent,
        answer: row.querySelector('.answer').textContent,
      })),
      cookieVisits: text('cookie-visits'),
      storageVisits: text('storage-visits'),
    });
    return true;
  };
  if (!check()) {
    const observer = new MutationObserver(() => check() && observer.disconnect());
    observer.observe(document.getElementById('calls'), { subtree: true, attributes: true, childList: true });
  }
});
