; A fuzzy fan controller.
;
; The room's temperature and humidity are read as fuzzy values. Each rule
; matches hedged terms of them and concludes a fuzzy fan speed; a conclusion
; is limited by how well its rule matched, and conclusions about the one fan
; are combined into one fact. The combined speed is then defuzzified into a
; number of revolutions and plotted.

(deftype temperature "Air temperature" extends (type FUZZY)
   (range 0 40) (units C)
   (values (term cold (z 10 20))
           (term warm (pi 22 6))
           (term hot (s 24 34))))

(deftype humidity "Relative humidity" extends (type FUZZY)
   (range 0 100) (units percent)
   (values (term dry (z 30 60))
           (term humid (s 40 80))))

(deftype fan-speed "Speed of the fan" extends (type FUZZY)
   (range 0 2000) (units rpm)
   (values (term slow (z 200 800))
           (term medium (pi 1000 400))
           (term fast (s 1200 1800))))

(deftemplate room (slot temperature (type temperature)) (slot humidity (type humidity)))
(deftemplate fan (slot speed (type fan-speed)))

(defrule cold-room
   (room (temperature cold))
   =>
   (assert (fan (speed slow))))

(defrule warm-dry-room
   (room (temperature warm) (humidity dry))
   =>
   (assert (fan (speed medium))))

(defrule warm-humid-room
   (room (temperature warm) (humidity humid))
   =>
   (assert (fan (speed somewhat fast))))

(defrule hot-room
   (room (temperature [ hot or very warm ]))
   =>
   (assert (fan (speed fast))))

(defrule report
   (declare (salience -10))
   (fan (speed ?speed))
   =>
   (printout t "Fan speed: " (integer (moment-defuzzify ?speed)) " rpm" crlf)
   (plot-fuzzy-value t "*" 0 2000 ?speed))

(deffacts sensors
   (room (temperature 25) (humidity 50)))

(reset)
(run)
