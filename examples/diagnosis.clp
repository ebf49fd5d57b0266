; Car start-up diagnosis.
;
; An interactive expert system: it reads the user's name with readline, then
; asks yes/no questions with read until a rule reaches a diagnosis. Each
; answer is kept as an (answer (question ...) (value ...)) fact, and the
; next question depends on the answers so far.

(deftemplate answer "The user's answer to a question"
   (slot question)
   (slot value))

(deftemplate diagnosis "What is wrong, and what to do"
   (slot problem)
   (slot advice))

; Asks until the reply is yes or no (the end of input counts as no).
(deffunction ask (?question ?text)
   (printout t ?text " (yes/no) ")
   (bind ?reply (read))
   (while (and (neq ?reply yes) (neq ?reply no) (neq ?reply EOF)) do
      (printout t "Please answer yes or no: ")
      (bind ?reply (read)))
   (if (eq ?reply EOF) then (bind ?reply no))
   (assert (answer (question ?question) (value ?reply)))
   ?reply)

(deffacts start
   (phase greeting))

(defrule greet
   ?p <- (phase greeting)
   =>
   (retract ?p)
   (printout t "Car diagnosis. What is your name? ")
   (bind ?name (readline))
   (if (eq ?name EOF) then (bind ?name "driver"))
   (assert (user ?name))
   (printout t "Hello, " ?name "." crlf)
   (ask cranks "Does the engine turn over when you start it?"))

; ---- the engine does not turn over

(defrule ask-lights
   (answer (question cranks) (value no))
   =>
   (ask lights "Do the headlights come on?"))

(defrule dead-battery
   (answer (question lights) (value no))
   =>
   (assert (diagnosis (problem "a flat battery")
                      (advice "charge the battery or jump-start the car"))))

(defrule starter
   (answer (question lights) (value yes))
   =>
   (assert (diagnosis (problem "a faulty starter motor")
                      (advice "have the starter motor and its relay checked"))))

; ---- the engine turns over but does not start

(defrule ask-fuel
   (answer (question cranks) (value yes))
   =>
   (ask fuel "Is there fuel in the tank?"))

(defrule empty-tank
   (answer (question fuel) (value no))
   =>
   (assert (diagnosis (problem "an empty tank") (advice "fill the tank"))))

(defrule ask-smell
   (answer (question fuel) (value yes))
   =>
   (ask smell "Do you smell fuel after trying to start?"))

(defrule flooded
   (answer (question smell) (value yes))
   =>
   (assert (diagnosis (problem "a flooded engine")
                      (advice "wait ten minutes, then start with the pedal held down"))))

(defrule ignition
   (answer (question smell) (value no))
   =>
   (assert (diagnosis (problem "no spark")
                      (advice "have the spark plugs and the ignition coil checked"))))

; ---- conclusion

(defrule conclude
   (diagnosis (problem ?problem) (advice ?advice))
   (user ?name)
   =>
   (printout t "The most likely cause is " ?problem "." crlf)
   (printout t "Advice: " ?advice "." crlf)
   (printout t "Good luck, " ?name "." crlf))

(reset)
(run)
