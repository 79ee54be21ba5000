#!/usr/bin/python3
"""tapdisc design in a real browser (Chromium headless, driven by Selenium),
on a starter disc made by tapdisc new: a region dragged with real pointer
events and saved (only its line of disc.toml changes), nudged with the arrow
keys, a finding that comes when a region leaves what the window shows and
goes when it is back, a save refused after the file changed behind the page,
and requests without the token, with another Host or from another origin
refused. TAPDISC names the tool; DESIGN_SCREENSHOT, when set, a PNG of the
page to write."""

import http.client
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

TAPDISC = os.environ['TAPDISC']


def request(port, method, path, host=None, body=None, headers=None):
    """The status and body of one request, its Host header as given."""
    connection = http.client.HTTPConnection('127.0.0.1', port, timeout=20)
    connection.putrequest(method, path, skip_host=True)
    connection.putheader('Host', host or '127.0.0.1:%d' % port)
    for name, value in (headers or {}).items():
        connection.putheader(name, value)
    data = body.encode() if body is not None else None
    if data is not None:
        connection.putheader('Content-Type', 'application/json')
        connection.putheader('Content-Length', str(len(data)))
    connection.endheaders(data)
    response = connection.getresponse()
    answer = response.status, response.read().decode('utf-8', 'replace')
    connection.close()
    return answer


class DesignPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix='tapdisc-design-page-')
        disc = os.path.join(cls.folder, 'disc')
        subprocess.run([TAPDISC, 'new', disc], check=True, stdout=subprocess.DEVNULL)
        cls.file = os.path.join(disc, 'disc.toml')
        with open(cls.file, encoding='utf-8') as f:
            cls.original = f.read()
        cls.server = subprocess.Popen([TAPDISC, 'design', '--no-browser', 'disc.toml'], cwd=disc,
                                      stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        cls.address = None
        for line in cls.server.stdout:
            found = re.search(r'http://127\.0\.0\.1:(\d+)(/[0-9a-f]{64}/)', line)
            if found:
                cls.address, cls.port, cls.base = found.group(0), int(found.group(1)), found.group(2)
                break
        assert cls.address, 'tapdisc design printed no address'

        options = webdriver.ChromeOptions()
        options.binary_location = '/usr/bin/chromium'
        options.add_argument('--headless=new')
        # Chromium's sandbox cannot run as root; anyone else keeps it.
        if os.geteuid() == 0:
            options.add_argument('--no-sandbox')
        options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
        cls.driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
        cls.driver.set_window_size(1400, 1000)
        cls.driver.get(cls.address)
        WebDriverWait(cls.driver, 30).until(lambda d: d.find_element(By.TAG_NAME, 'body').get_attribute('data-ready'))

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        if cls.server.poll() is None:
            cls.server.terminate()
            cls.server.wait(20)
        shutil.rmtree(cls.folder)

    def read(self):
        with open(self.file, encoding='utf-8', newline='') as f:
            return f.read()

    def write(self, text):
        with open(self.file, 'w', encoding='utf-8', newline='') as f:
            f.write(text)

    def value(self, id):
        return self.driver.find_element(By.ID, id).get_attribute('value')

    def start(self):
        # Read at once: the page redraws its table as the check answers.
        return self.driver.execute_script(
            "return ['left', 'top', 'right', 'bottom'].map((s) => Number(document.getElementById('start-' + s).value))")

    def wait(self, condition, what):
        WebDriverWait(self.driver, 30).until(lambda d: condition(), message=what)

    def settle(self):
        # The page redraws when the check answers; its elements are found after.
        self.wait(lambda: not self.driver.find_element(By.TAG_NAME, 'body').get_attribute('data-checking'),
                  'the check to answer')

    def findings(self, key, what='code'):
        return self.driver.execute_script(
            "return [...document.querySelectorAll('#findings li')].filter((li) => li.dataset.key === arguments[0])"
            ".map((li) => arguments[1] === 'code' ? li.dataset.code : li.textContent)", key, what)

    def drag_start(self, dx, dy):
        self.settle()
        body = self.driver.find_element(By.CSS_SELECTOR, '#region-start rect.body')
        ActionChains(self.driver).move_to_element(body).click_and_hold().move_by_offset(dx, dy).release().perform()

    def save(self):
        self.settle()
        self.driver.find_element(By.ID, 'save').click()
        message = self.driver.find_element(By.ID, 'message')
        self.wait(lambda: message.get_attribute('class') in ('saved', 'refused'), 'an answer to the save')
        return message

    def changed_lines(self, before, after):
        a, b = before.splitlines(), after.splitlines()
        self.assertEqual(len(a), len(b))
        return [(x, y) for x, y in zip(a, b) if x != y]

    def test_1_drag_saves_only_the_regions_line(self):
        was = self.start()
        self.drag_start(30, 12)
        moved = [was[0] + 30, was[1] + 12, was[2] + 30, was[3] + 12]
        self.wait(lambda: self.start() == moved, 'the numbers to follow the drag')
        self.assertIn('saved', self.save().get_attribute('class'))
        changed = self.changed_lines(self.original, self.read())
        self.assertEqual(changed, [('start = [%d, %d, %d, %d]' % tuple(was), 'start = [%d, %d, %d, %d]' % tuple(moved))])

    def test_1_hovering_says_what_a_click_does(self):
        self.settle()
        body = self.driver.find_element(By.CSS_SELECTOR, '#region-install rect.body')
        ActionChains(self.driver).move_to_element(body).perform()
        hover = self.driver.find_element(By.ID, 'hover')
        self.wait(lambda: 'a click hits the install region: the launcher starts the installer (D:\\install\\setup.exe)'
                  in hover.text, 'the hover text: ' + hover.text)
        picture = self.driver.find_element(By.ID, 'picture')
        # The picture's last column lies under the window's border.
        width = int(picture.get_attribute('width'))
        ActionChains(self.driver).move_to_element_with_offset(picture, width // 2 - 1, 0).perform()
        self.wait(lambda: "under the window's border" in hover.text, 'the border hover text: ' + hover.text)

    def test_2_arrow_keys_nudge_by_one_and_shift_by_ten(self):
        before, was = self.read(), self.start()
        self.settle()
        self.driver.find_element(By.CSS_SELECTOR, '#regions td.name').click()
        body = self.driver.find_element(By.TAG_NAME, 'body')
        body.send_keys(Keys.ARROW_RIGHT)
        ActionChains(self.driver).key_down(Keys.SHIFT).send_keys(Keys.ARROW_DOWN).key_up(Keys.SHIFT).perform()
        nudged = [was[0] + 1, was[1] + 10, was[2] + 1, was[3] + 10]
        self.wait(lambda: self.start() == nudged, 'the nudge to show')
        self.assertIn('saved', self.save().get_attribute('class'))
        self.assertEqual([y for _, y in self.changed_lines(before, self.read())], ['start = [%d, %d, %d, %d]' % tuple(nudged)])

    def test_2_edges_and_corners_resize(self):
        was = self.start()
        for edge, dx, dy, expected in (('se', 12, 6, [was[0], was[1], was[2] + 12, was[3] + 6]),
                                       ('w', -5, 40, [was[0] - 5, was[1], was[2] + 12, was[3] + 6]),
                                       ('n', 9, 4, [was[0] - 5, was[1] + 4, was[2] + 12, was[3] + 6])):
            self.settle()
            handle = self.driver.find_element(By.CSS_SELECTOR, '#region-start rect.handle[data-edge="%s"]' % edge)
            ActionChains(self.driver).move_to_element(handle).click_and_hold().move_by_offset(dx, dy).release().perform()
            self.wait(lambda: self.start() == expected, 'the %s handle to resize' % edge)
        self.driver.find_element(By.ID, 'reload').click()
        self.wait(lambda: self.start() == was, 'the reload to bring the saved region back')

    def test_3_a_finding_comes_off_the_window_and_goes_back_in(self):
        self.assertEqual(self.findings('start'), [])
        self.drag_start(600, 0)
        self.wait(lambda: 'rect-outside' in self.findings('start'), 'the rect-outside finding')
        text = self.findings('start', 'text')[0]
        self.assertRegex(text, r'^disc\.toml:\d+:9: start: warning: the launch region .* lies outside what the window shows')
        self.assertEqual(self.driver.find_element(By.ID, 'start-clickable').text, 'no click reaches it')
        self.drag_start(-600, 0)
        self.wait(lambda: self.findings('start') == [], 'the finding to go')

    def test_4_a_save_after_a_change_behind_the_page_is_refused(self):
        behind = self.read() + '# changed by another editor\n'
        self.write(behind)
        self.settle()
        self.driver.find_element(By.CSS_SELECTOR, '#regions td.name').click()
        self.driver.find_element(By.TAG_NAME, 'body').send_keys(Keys.ARROW_LEFT)
        message = self.save()
        self.assertEqual(message.get_attribute('class'), 'refused')
        self.assertIn('changed on disk since the page read it', message.text)
        self.assertIn('offer', self.driver.find_element(By.ID, 'reload').get_attribute('class'))
        self.assertEqual(self.read(), behind)
        self.driver.find_element(By.ID, 'reload').click()
        self.wait(lambda: self.driver.find_element(By.ID, 'message').text.startswith('read disc.toml again'), 'the reload')
        self.assertIn('saved', self.save().get_attribute('class'))
        self.assertEqual(self.read(), behind, 'saved as read: nothing to write')

    def test_5_requests_without_the_token_or_with_another_host_are_refused(self):
        p, base = self.port, self.base
        self.assertEqual(request(p, 'GET', base + 'state')[0], 200)
        self.assertEqual(request(p, 'GET', base + 'state', host='localhost:%d' % p)[0], 200)
        for path in ('/', '/state', '/index.html', '/' + '0' * 64 + '/state', base[:-2] + '/state',
                     '/../' + base + 'state'):
            self.assertEqual(request(p, 'GET', path)[0], 403, path)
        for host in ('evil.example:%d' % p, '127.0.0.1', 'localhost:%d' % (p + 1), 'attacker.test'):
            self.assertEqual(request(p, 'GET', base + 'state', host=host)[0], 403, host)
        before = self.read()
        status, _ = request(p, 'POST', base + 'save', body='{}', headers={'Origin': 'http://evil.example'})
        self.assertEqual(status, 403)
        status, body = request(p, 'POST', base + 'save',
                               body='{"regions": {"start": [9, 9, 1, 1], "exit": null, "install": null}, '
                                    '"picture_size": null, "picture_fit": "fill"}')
        self.assertEqual(status, 400)
        self.assertIn('start: right must exceed left', body)
        self.assertEqual(request(p, 'POST', base + 'save', body='x' * 20000)[0], 413)
        for path in (base + '../../etc/passwd', base + 'disc.toml', base + '%2e%2e/disc.toml', base + 'splash.bmp'):
            self.assertEqual(request(p, 'GET', path)[0] // 100, 4, path)
        self.assertEqual(self.read(), before)

    def test_5_unreadable_description_shows_its_error_and_saves_nothing(self):
        good = self.read()
        self.write(good.replace('start = [', 'start = [1, ', 1).replace('inspector = true', 'inspector = yes'))
        self.driver.find_element(By.ID, 'reload').click()
        errors = self.driver.find_element(By.ID, 'errors')
        self.wait(lambda: errors.is_displayed(), 'the errors to show')
        self.assertRegex(errors.text, r'disc\.toml:\d+:\d+: ')
        self.assertFalse(self.driver.find_element(By.ID, 'work').is_displayed())
        self.assertFalse(self.driver.find_element(By.ID, 'save').is_enabled())
        self.write(good)
        self.driver.find_element(By.ID, 'reload').click()
        self.wait(lambda: self.driver.find_element(By.ID, 'work').is_displayed(), 'the page back')
        self.assertTrue(self.driver.find_element(By.ID, 'save').is_enabled())

    def test_6_no_script_error_and_the_close_ends_the_command(self):
        shot = os.environ.get('DESIGN_SCREENSHOT')
        if shot:
            self.driver.save_screenshot(shot)
        # The refused save of test 4 shows as a failed load; a script error does not.
        severe = [entry for entry in self.driver.get_log('browser')
                  if entry['level'] == 'SEVERE' and entry['source'] != 'network']
        self.assertEqual(severe, [])
        self.driver.find_element(By.ID, 'close').click()
        self.assertEqual(self.server.wait(20), 0)


if __name__ == '__main__':
    unittest.main(verbosity=2)
