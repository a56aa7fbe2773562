/*
 * Supplies the two fixed assets that every published page loads: the browser script and the base
 * style sheet, each returned as UTF-8 bytes built from a raw string literal. The script is driven
 * by markup that the publisher writes into each page. It expects links over the picture that carry
 * a data-info attribute naming a hidden information section, zoom buttons with known ids, and a
 * search form. It also reads the search index, which a separate script file assigns to
 * window.vantrixSearchIndex. The style sheet styles those same ids and classes. The publisher
 * appends one rule per table colour after this base text.
 */
#include "publish/pageassets.h"

// The search compares the folded query with names and descriptions that the index already stores
// folded, so fold here and the folding used to build the index must agree. An empty folded name
// falls back to the name in lower case. Every match is counted, but at most 200 are listed; 250
// matches give "250 hits, the first 200 shown". Zoom is clamped to between 0.05 and 8 and sizes
// the picture from its viewBox. Clicking a link whose id already equals the hash raises no
// hashchange, so the script shows its section directly.
QByteArray PublishedScript()
{
    // Plain script for any browser of the last years, no framework. Everything it shows from the
    // project goes in through textContent; links come only from the search index's own addresses.
    return QByteArrayLiteral(R"JS('use strict';
(function () {
  var SPACES = /[\t\n\u000b\f\r \u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+/g;

  // The folding of the desktop viewer's Find: compatibility decomposition, marks dropped, case
  // folded one character at a time, blank runs as one blank, no blanks at the ends.
  function fold(text) {
    var decomposed = text.normalize('NFKD').replace(/\p{M}/gu, '');
    var folded = '';
    for (var ch of decomposed) {
      var upper = ch.toUpperCase();
      folded += (upper.length === ch.length ? upper : ch).toLowerCase();
    }
    return folded.replace(SPACES, ' ').replace(/^ | $/g, '');
  }

  function panelSectionOf(link) {
    var id = link && link.getAttribute('data-info');
    return id ? document.getElementById(id) : null;
  }

  var current = null;

  // Shows the information of the element whose link has that id; false when the page has none.
  function showElement(id, scroll) {
    var link = id ? document.getElementById(id) : null;
    var section = panelSectionOf(link);
    if (!section)
      return false;
    var sections = document.querySelectorAll('#panel .info');
    for (var i = 0; i < sections.length; ++i)
      sections[i].hidden = sections[i] !== section;
    var hint = document.getElementById('panel-hint');
    if (hint)
      hint.hidden = true;
    if (current)
      current.classList.remove('current');
    current = link;
    link.classList.add('current');
    if (scroll && link.scrollIntoView)
      link.scrollIntoView({block: 'center', inline: 'center'});
    return true;
  }

  function fromHash(scroll) {
    var id = decodeURIComponent(location.hash.replace(/^#/, ''));
    if (id)
      showElement(id, scroll);
  }

  // Zoom: the picture is vector, so any factor stays sharp.
  var zoom = 1;
  function setZoom(factor) {
    var svg = document.querySelector('#picture svg');
    if (!svg)
      return;
    var box = svg.viewBox.baseVal;
    zoom = Math.min(8, Math.max(0.05, factor));
    svg.style.width = (box.width * zoom) + 'px';
    svg.style.height = (box.height * zoom) + 'px';
    var shown = document.getElementById('zoom-level');
    if (shown)
      shown.textContent = Math.round(zoom * 100) + '%';
  }

  function fitZoom() {
    var svg = document.querySelector('#picture svg');
    var frame = document.getElementById('picture');
    if (svg && frame && svg.viewBox.baseVal.width > 0)
      setZoom((frame.clientWidth - 4) / svg.viewBox.baseVal.width);
  }

  function search(query, withDescriptions) {
    var index = window.vantrixSearchIndex;
    var list = document.getElementById('hits');
    var status = document.getElementById('hits-status');
    if (!index || !list || !status)
      return;
    while (list.firstChild)
      list.removeChild(list.firstChild);
    var wanted = fold(query);
    if (!wanted) {
      status.textContent = '';
      return;
    }
    var shown = 0, found = 0, limit = 200;
    for (var i = 0; i < index.entries.length; ++i) {
      // [name, kind, diagram, anchor, folded name (empty: the name in lower case), folded description]
      var entry = index.entries[i];
      var folded = entry[4] || entry[0].toLowerCase();
      if (folded.indexOf(wanted) < 0 && !(withDescriptions && entry[5] && entry[5].indexOf(wanted) >= 0))
        continue;
      ++found;
      if (shown >= limit)
        continue;
      ++shown;
      var page = entry[2] >= 0 ? index.pages[entry[2]] : '';
      var item = document.createElement('li');
      var name = document.createElement(page ? 'a' : 'span');
      name.textContent = entry[0] || '\u2014';
      if (page.indexOf('./') === 0)
        name.setAttribute('href', page + (entry[3] ? '#' + entry[3] : ''));
      item.appendChild(name);
      var where = document.createElement('span');
      where.className = 'where';
      where.textContent = ' ' + index.kinds[entry[1]] + (entry[2] >= 0 ? ' \u2013 ' + index.diagrams[entry[2]] : '');
      item.appendChild(where);
      list.appendChild(item);
    }
    status.textContent = found === 0 ? 'No element found' :
      found === 1 ? '1 hit' : found + ' hits' + (found > shown ? ', the first ' + shown + ' shown' : '');
  }

  document.addEventListener('DOMContentLoaded', function () {
    document.addEventListener('click', function (event) {
      var target = event.target;
      var more = target.closest && target.closest('button.more');
      if (more) {
        var text = more.nextElementSibling;
        if (text) {
          text.hidden = !text.hidden;
          more.setAttribute('aria-expanded', text.hidden ? 'false' : 'true');
          more.textContent = text.hidden ? '+' : '\u2212';
        }
        return;
      }
      var link = target.closest && target.closest('a[data-info]');
      if (link && link.id && ('#' + link.id) === location.hash) {
        // The address does not change, so no hashchange follows: show it here.
        event.preventDefault();
        showElement(link.id, false);
      }
    });
    window.addEventListener('hashchange', function () { fromHash(false); });

    var buttons = {'zoom-in': function () { setZoom(zoom * 1.25); },
                   'zoom-out': function () { setZoom(zoom / 1.25); },
                   'zoom-reset': function () { setZoom(1); },
                   'zoom-fit': fitZoom};
    Object.keys(buttons).forEach(function (id) {
      var button = document.getElementById(id);
      if (button)
        button.addEventListener('click', buttons[id]);
    });

    var form = document.getElementById('search');
    var box = document.getElementById('search-text');
    var descriptions = document.getElementById('search-descriptions');
    if (form && box) {
      var run = function () { search(box.value, descriptions && descriptions.checked); };
      form.addEventListener('submit', function (event) { event.preventDefault(); run(); });
      box.addEventListener('input', run);
      if (descriptions)
        descriptions.addEventListener('change', run);
      box.addEventListener('keydown', function (event) {
        if (event.key === 'Escape') { box.value = ''; run(); }
      });
      // "page.html?q=text" opens with that search (a link or bookmark to a search).
      var asked = new URLSearchParams(location.search).get('q');
      if (asked) {
        box.value = asked;
        run();
      }
    }
    fromHash(true);
  });

  window.vantrixFold = fold;
})();
)JS");
}

// The base sheet that the publisher extends: its style sheet step adds one ".f-" background rule
// and one ".t-" colour rule for each hexadecimal colour used by a table cell, so those class names
// are absent from this text. The selectors match the ids and classes written by the page builder
// and toggled by the script, such as #panel, #hits, .hot and button.more.
QByteArray PublishedStyleSheet()
{
    // The rectangles inside .hot have no fill or stroke but keep pointer-events, so they take
    // clicks and focus over the drawing beneath. The "current" class that the script moves between
    // links gives the chosen one an orange frame. #hits:empty hides the result list until a search
    // fills it. Below 50rem, the media rule stacks the picture above the panel.
    return QByteArrayLiteral(R"CSS(body { font-family: Tahoma, Arial, Helvetica, sans-serif; margin: 0; color: #111; background: #fff; }
header.top { display: flex; flex-wrap: wrap; gap: .5rem 1.5rem; align-items: center; padding: .5rem 1rem; background: #e8eef8; border-bottom: 1px solid #a6caf0; }
header.top .home { font-weight: bold; color: #123; }
main { padding: .5rem 1rem 2rem; }
h1 { font-size: 1.4rem; margin: .5rem 0; }
h2 { font-size: 1.15rem; margin: 1.2rem 0 .4rem; }
h3 { font-size: 1rem; margin: .4rem 0; }
a { color: #1f4ec8; }
a:focus-visible, button:focus-visible, input:focus-visible { outline: 3px solid #e08000; outline-offset: 1px; }
form.search { display: flex; gap: .4rem; align-items: center; }
form.search input[type=search] { width: 16rem; }
#hits-area { flex-basis: 100%; }
#hits { margin: .2rem 0; padding-left: 1.2rem; max-height: 14rem; overflow: auto; }
#hits:empty { display: none; }
#hits .where { color: #555; font-size: .9em; }
.description { white-space: pre-wrap; max-width: 60rem; }
ul.diagrams { list-style: none; padding: 0; display: flex; flex-wrap: wrap; gap: 1rem; }
ul.diagrams li { width: 250px; }
ul.diagrams img { display: block; border: 1px solid #ccc; max-width: 240px; height: auto; background: #fff; }
.toolbar { display: flex; gap: .3rem; align-items: center; margin: .3rem 0; }
.toolbar button { min-width: 2.2rem; }
.layout { display: flex; gap: 1rem; align-items: flex-start; }
#picture { flex: 1 1 auto; overflow: auto; max-height: 85vh; border: 1px solid #ccc; background: #fff; }
#picture svg { display: block; }
#panel { flex: 0 0 24rem; max-height: 85vh; overflow: auto; background: lightyellow; border: 1px solid #ccb; padding: .3rem .8rem; font-size: .9rem; }
#panel .shown-in { border-top: 1px solid #ccb; padding-top: .3rem; }
.hot rect { fill: transparent; stroke: none; pointer-events: all; cursor: pointer; }
.hot a:hover rect, .hot a:focus rect { stroke: #1f4ec8; stroke-width: 3px; }
.hot a.current rect { stroke: #e08000; stroke-width: 4px; }
.hot a:focus { outline: none; }
button.more { font-size: .8rem; line-height: 1; padding: 0 .3rem; margin-left: .3rem; }
table { border-collapse: collapse; margin: .5rem 0 1rem; font-size: .9rem; }
caption { text-align: left; font-weight: bold; padding: .3rem 0; }
th, td { border: 1px solid #999; padding: .2rem .4rem; vertical-align: top; text-align: left; }
thead th { background: #a6caf0; }
td.number { text-align: right; }
.bold { font-weight: bold; }
nav.tables ul { columns: 2; }
@media (max-width: 50rem) { .layout { flex-direction: column; } #panel { flex-basis: auto; width: auto; } }
)CSS");
}
